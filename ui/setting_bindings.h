#pragma once

#include "ui/panel_slider.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>

#include <functional>
#include <memory>
#include <type_traits>

// A view's controls (a settings pane's, the Power tab's), each bound once to a value of one
// service: how the control shows the value and what the user's change stores are declared
// together, and `sync` shows every value again. Nothing is stored while the service is gone. After
// storing, a control shows what the service kept, so a value the service snaps or refuses never
// stays on screen.
template <class Service>
class SettingBindings {
public:
    template <class T>
    using Read = std::function<T(const Service&)>;
    template <class T>
    using Write = std::function<void(Service&, T)>;

    explicit SettingBindings(QPointer<Service> service) : service_(std::move(service)) {}

    // A switch showing a Boolean: a checkable button, or a row whose `setOn` shows the value
    // without sending its `toggled`.
    template <class Toggle>
    void toggle(Toggle* control, Read<bool> read, Write<bool> write) {
        const auto show = add([control, read](const Service& service) {
            if constexpr (std::is_base_of_v<QAbstractButton, Toggle>) {
                const QSignalBlocker block(control);
                control->setChecked(read(service));
            } else {
                control->setOn(read(service));
            }
        });
        QObject::connect(control, &Toggle::toggled, control,
                         [service = service_, show, write](bool on) { store(service, *show, write, on); });
    }

    // A segmented picker whose segments stand for `choices`, in their order: its `setCurrent`
    // shows an index without sending `picked`.
    template <class T, class Picker>
    void picker(Picker* picker, QList<T> choices, std::type_identity_t<Read<T>> read,
                std::type_identity_t<Write<T>> write) {
        const auto show = add([picker, choices, read](const Service& service) {
            picker->setCurrent(static_cast<int>(choices.indexOf(read(service))));
        });
        QObject::connect(picker, &Picker::picked, picker,
                         [service = service_, show, choices, write](int index) {
                             if (index >= 0 && index < choices.size())
                                 store(service, *show, write, choices[index]);
                         });
    }

    // A pop-up menu whose items stand for `choices`, in their order; only the user's pick stores.
    template <class T>
    void menu(QComboBox* menu, QList<T> choices, std::type_identity_t<Read<T>> read,
              std::type_identity_t<Write<T>> write) {
        const auto show = add([menu, choices, read](const Service& service) {
            menu->setCurrentIndex(static_cast<int>(choices.indexOf(read(service))));
        });
        QObject::connect(menu, &QComboBox::activated, menu,
                         [service = service_, show, choices, write](int index) {
                             if (index >= 0 && index < choices.size())
                                 store(service, *show, write, choices[index]);
                         });
    }

    // A slider: `read` gives the position that shows the stored value, `write` stores a position.
    void slider(QSlider* slider, Read<int> read, Write<int> write) {
        const auto show = add([slider, read](const Service& service) {
            const QSignalBlocker block(slider);
            slider->setValue(read(service));
        });
        QObject::connect(
            slider, &QSlider::valueChanged, slider,
            [service = service_, show, write](int position) { store(service, *show, write, position); });
    }

    // A drawn slider: `read` gives the value that shows the stored one, `write` stores the user's.
    void slider(PanelSlider* slider, Read<double> read, Write<double> write) {
        const auto show = add([slider, read](const Service& service) { slider->setValue(read(service)); });
        QObject::connect(
            slider, &PanelSlider::valueEdited, slider,
            [service = service_, show, write](double value) { store(service, *show, write, value); });
    }

    // Checkable buttons, one for each index from 0: the chosen one is checked, a click chooses.
    void choice(QList<QAbstractButton*> buttons, Read<qint64> read, Write<qint64> write) {
        const auto show = add([buttons, read](const Service& service) {
            const qint64 chosen = read(service);
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                const QSignalBlocker block(buttons[i]);
                buttons[i]->setChecked(i == chosen);
            }
        });
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            QObject::connect(
                buttons[i], &QAbstractButton::clicked, buttons[i],
                [service = service_, show, write, i] { store(service, *show, write, qint64(i)); });
        }
    }

    // A button that acts on the service when pressed and draws its state from it.
    void button(QAbstractButton* button, std::function<void(const Service&)> show,
                std::function<void(Service&)> press) {
        const auto shown = add(std::move(show));
        QObject::connect(button, &QAbstractButton::clicked, button, [service = service_, shown, press] {
            if (!service) return;
            press(*service);
            (*shown)(*service);
        });
    }

    // What the view shows of the service beside its controls (a value's text, a row that only
    // shows while a setting is on), shown again with them.
    void follow(std::function<void(const Service&)> show) { add(std::move(show)); }

    // Shows every bound value as the service holds it.
    void sync() const {
        if (!service_) return;
        for (const auto& show : shows_) (*show)(*service_);
    }

private:
    using Show = std::function<void(const Service&)>;

    std::shared_ptr<const Show> add(Show show) {
        auto shared = std::make_shared<const Show>(std::move(show));
        shows_.append(shared);
        return shared;
    }

    template <class T>
    static void store(const QPointer<Service>& service, const Show& show, const Write<T>& write, T value) {
        if (!service) return;
        write(*service, value);
        show(*service);
    }

    QPointer<Service> service_;
    QList<std::shared_ptr<const Show>> shows_;
};
