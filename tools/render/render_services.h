#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class BatteryMonitor;

// The services a render command hands its view, made for that one render. They read what the user
// has recorded but never write it: the stores are built on copies of the user's store files in a
// scratch folder of their own (removed when the services go), so whatever a store does while it
// loads or records (a new reading, a damaged file set aside, a daily prune) happens to the copies.
// Nothing is started beyond what each service's constructor starts, and the main loop does not run
// while a render draws, so no timer fires. Each service is made on first use.
class RenderServices {
public:
    RenderServices();
    ~RenderServices();
    RenderServices(const RenderServices&) = delete;
    RenderServices& operator=(const RenderServices&) = delete;

    // A new monitor (it reads the battery once) on copies of the user's health history, heat log
    // and charge timeline. It listens to no power events.
    BatteryMonitor& monitor();

    // Where a store of the user's named `fileName` ("sleepdrain.json") is copied for this render;
    // the copy is made at the first call. A missing or unreadable file gives a path where none is.
    QString storeCopy(const QString& fileName);

private:
    QTemporaryDir copies_;
    std::unique_ptr<BatteryMonitor> monitor_;
};
