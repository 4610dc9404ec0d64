/*
 * Puts views through simulated battery states and checks how they are laid out and drawn. The
 * fixture folder is copied once, its two JSON files are kept in memory, and each battery state is
 * derived from those originals and written over the copy. Tests then run the event loop by hand,
 * since nothing queued or animated moves on otherwise: settling is built on pumping, and mouse
 * clicks are delivered directly. The layout check walks every visible widget that has a layout,
 * and the picture check saves images only on a mismatch.
 */
#include "live_harness.h"

#include "test_paths.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QPointer>

#include <iostream>

namespace Live {

namespace {

QString fixture() {
    return testpaths::fixtures() + "/platform/macbook";
}

QJsonObject readObject(const QString& path) {
    QFile file(path);
    // An unreadable file and malformed JSON both end as an empty object, which SetUp turns into a
    // failed assertion.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeObject(const QString& path, const QJsonObject& object) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(QJsonDocument(object).toJson()) > 0;
}

// A current in milliamperes as the registry stores it: negative ones as their 64-bit pattern.
QJsonValue registryCurrent(int milliamperes) {
    if (milliamperes >= 0) return milliamperes;
    // The pattern of a negative number lies above the signed 64-bit range, so it is kept as
    // decimal text: -1240 becomes "18446744073709550376".
    const quint64 pattern = static_cast<quint64>(static_cast<qint64>(milliamperes));
    return QJsonObject{{"uint64", QString::number(pattern)}};
}

bool copyFolder(const QString& from, const QString& to) {
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        // QFile::copy does not create folders and refuses to overwrite, so the subfolder must
        // exist first and the target file must not.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target)) return false;
    }
    return true;
}

QString describe(const QWidget* widget) {
    QString name = widget->objectName();
    if (name.isEmpty()) name = widget->accessibleName();
    QString path = QString::fromLatin1(widget->metaObject()->className());
    if (!name.isEmpty()) path += "\"" + name + "\"";
    // Only the nearest ancestor with an object name is added, enough to find the widget without
    // printing the whole chain.
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) return path + " in " + up->objectName();
    }
    return path;
}

// The height a layout must give `widget` at its present width.
int neededHeight(const QWidget* widget) {
    int needed = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width())
                                             : widget->minimumSizeHint().height();
    // The maximum is applied last and wins: a hint of 40 with a minimum of 50 and a maximum of 45
    // gives 45.
    needed = std::max(needed, widget->minimumHeight());
    return std::min(needed, widget->maximumHeight());
}

void collectLayoutFaults(QLayout* layout, QWidget* root, QStringList& faults) {
    QList<QWidget*> placed;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) {
            // An inner layout gets its own `placed` list, so its widgets are compared with each
            // other but not with those of the outer layout.
            collectLayoutFaults(inner, root, faults);
            continue;
        }
        QWidget* widget = item->widget();
        // Spacers have no widget, and hidden widgets take no room. Visibility is judged relative
        // to `root`.
        if (widget == nullptr || !widget->isVisibleTo(root)) continue;
        placed.append(widget);
        // A pixel of rounding is not a fault.
        const int needed = neededHeight(widget);
        // With 20 needed, a height of 19 passes and 18 is reported.
        if (widget->height() + 1 < needed) {
            faults.append(QStringLiteral("%1 is %2 high, needs %3 at width %4")
                              .arg(describe(widget))
                              .arg(widget->height())
                              .arg(needed)
                              .arg(widget->width()));
        }
    }
    for (qsizetype i = 0; i < placed.size(); ++i) {
        for (qsizetype j = i + 1; j < placed.size(); ++j) {
            // Widgets of one layout share a parent, so their geometries use the same coordinates.
            // Neighbours that merely touch have an empty intersection.
            const QRect overlap = placed[i]->geometry() & placed[j]->geometry();
            if (overlap.isEmpty()) continue;
            faults.append(QStringLiteral("%1 and %2 overlap by %3 x %4")
                              .arg(describe(placed[i]), describe(placed[j]))
                              .arg(overlap.width())
                              .arg(overlap.height()));
        }
    }
}

}  // namespace

SimLaptop& SimLaptop::shared() {
    static SimLaptop* laptop = [] {
        // GoogleTest takes ownership of a registered environment and deletes it, hence the plain
        // `new`. The first call must come before the tests are run, or SetUp is not called in
        // time.
        auto* made = new SimLaptop;
        ::testing::AddGlobalTestEnvironment(made);
        return made;
    }();
    return *laptop;
}

void SimLaptop::SetUp() {
    ASSERT_TRUE(copy_.isValid());
    ASSERT_TRUE(copyFolder(fixture(), copy_.path()));
    registry_ = readObject(copy_.filePath("registry.json"));
    sources_ = readObject(copy_.filePath("powersources.json"));
    ASSERT_FALSE(registry_.isEmpty());
    ASSERT_FALSE(sources_.isEmpty());
    // Set last, because a failed assertion above returns early and leaves the variable untouched.
    qputenv("KESTRIN_PLATFORM", ("sim:" + copy_.path()).toUtf8());
}

void SimLaptop::write(const BatteryState& state) const {
    // Each state starts from the loaded originals, not from the last one written, so a battery or
    // adapter removed by one state is back for the next.
    QJsonObject registry = registry_;
    QJsonObject sources = sources_;
    if (!state.hasBattery) {
        registry = {};
        sources["sources"] = QJsonArray();
    } else {
        QJsonObject battery = registry["AppleSmartBattery"].toObject();
        battery["CurrentCapacity"] = state.percent;
        // Multiplied before dividing, as this is integer arithmetic: a maximum of 5000 at 62
        // percent gives 3100, whereas 62 / 100 first would give 0.
        battery["AppleRawCurrentCapacity"] = battery["AppleRawMaxCapacity"].toInt() * state.percent / 100;
        battery["ExternalConnected"] = state.pluggedIn;
        battery["IsCharging"] = state.charging;
        battery["FullyCharged"] = false;
        battery["Amperage"] = registryCurrent(state.amperagemA);
        battery["InstantAmperage"] = registryCurrent(state.amperagemA);
        if (state.pluggedIn) {
            battery["AdapterDetails"] =
                QJsonObject{{"Watts", 96}, {"Name", "96W USB-C Power Adapter"}, {"Description", "pd charger"}};
        } else {
            battery.remove("AdapterDetails");
        }
        // `battery` is a copy of the nested object, so it must be stored back to take effect; the
        // same goes for `internal` and `list` below.
        registry["AppleSmartBattery"] = battery;
        QJsonArray list = sources["sources"].toArray();
        // Only the first power source is rewritten, so the fixture must list at least one.
        QJsonObject internal = list.at(0).toObject();
        internal["Current Capacity"] = state.percent;
        internal["Power Source State"] = state.pluggedIn ? "AC Power" : "Battery Power";
        internal["Is Charging"] = state.charging;
        internal["Time to Empty"] = state.minutesToEmpty;
        internal["Time to Full Charge"] = state.minutesToFull;
        list[0] = internal;
        sources["sources"] = list;
    }
    ASSERT_TRUE(writeObject(copy_.filePath("registry.json"), registry));
    ASSERT_TRUE(writeObject(copy_.filePath("powersources.json"), sources));
}

void pump(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    do {
        // Pending layout requests go first, so sizes are up to date before other events run. The
        // body runs once even for 0 milliseconds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (!deadline.hasExpired());
}

bool settle(QWidget* root, int milliseconds) {
    // The events run here may delete the widget; that then counts as nothing running, and the
    // result is true.
    const QPointer<QWidget> watched(root);
    const auto running = [&watched] {
        if (!watched) return false;
        for (const QAbstractAnimation* animation : watched->findChildren<QAbstractAnimation*>()) {
            // A negative loop count means an endless animation, which would otherwise hold every
            // wait until its deadline.
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0) return true;
        }
        return false;
    };
    QDeadlineTimer deadline(milliseconds);
    // Gives queued events a chance to start their animations before the first look; without it a
    // change could seem settled at once.
    pump(20);
    while (running() && !deadline.hasExpired()) pump(20);
    // Layouts queued by the last step of an animation, and the queued calls they start.
    pump(50);
    // Asked again because the last pump may itself have started an animation.
    return !running();
}

void clickWithMouse(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    // `buttons` is the state after the event: left held on the press, none on the release. Both go
    // straight to the widget, even if another one covers it.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

QStringList layoutFaults(QWidget* root) {
    QStringList faults;
    // No layout examined below places `root`, so its own height is checked here.
    if (root->layout() != nullptr && root->height() + 1 < neededHeight(root)) {
        faults.append(QStringLiteral("%1 is %2 high, needs %3 at width %4")
                          .arg(describe(root))
                          .arg(root->height())
                          .arg(neededHeight(root))
                          .arg(root->width()));
    }
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (widget->layout() == nullptr) continue;
        // Nested layouts are followed by collectLayoutFaults, but layouts of child widgets are
        // not, so each such widget is visited here. `root` is examined even if something above it
        // is hidden.
        if (widget != root && !widget->isVisibleTo(root)) continue;
        collectLayoutFaults(widget->layout(), root, faults);
    }
    return faults;
}

void expectSoundLayout(QWidget* root, const QString& what) {
    const QStringList faults = layoutFaults(root);
    EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
}

void expectSamePicture(const QImage& live, const QImage& fresh, const QString& what) {
    // One process draws both, so only a handful of edge pixels may differ, and a colour kept from
    // an earlier state (a shadow a tint away) shows.
    const ApprovalTolerance tolerance{8, 0.0002};
    const QString mismatch = approvalMismatch(live, fresh, tolerance);
    if (mismatch.isEmpty()) return;
    QString name = what;
    // Each run of other characters becomes one dash, making a usable file name: "Power tab, on
    // battery" gives "Power-tab-on-battery". Descriptions differing only in punctuation share
    // their files.
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
    const QString folder = testpaths::buildDir() + "/live-failures/";
    writePng(live, folder + name + ".live.png");
    writePng(fresh, folder + name + ".fresh.png");
    if (live.size() == fresh.size())
        writePng(approvalDifference(live, fresh, tolerance.channelTolerance), folder + name + ".difference.png");
    // A non-fatal failure, so the calling test goes on to its remaining cases.
    ADD_FAILURE() << what.toStdString() << ": the live view differs from a fresh one: " << mismatch.toStdString()
                  << " (pictures in " << folder.toStdString() << ")";
}

}  // namespace Live
