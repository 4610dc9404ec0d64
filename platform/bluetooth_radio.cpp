/*
 * Queues one report itself when the state is already known, because open() may then emit no
 * stateChanged.
 */
#include "platform/bluetooth_radio.h"

void BluetoothRadio::follow(QObject* client, std::function<void()> onState) {
    connect(this, &BluetoothRadio::stateChanged, client, onState);
    open();
    if (state() != BluetoothRadioState::unknown) QMetaObject::invokeMethod(client, onState, Qt::QueuedConnection);
}
