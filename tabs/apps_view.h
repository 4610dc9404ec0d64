#pragma once

#include "battery/battery_snapshot.h"
#include "power/open_apps_model.h"
#include "ui/dynamic_color.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class AppsList;
class BatteryMonitor;
class SignificantEnergy;

// The Apps tab's sizes, in points.
struct AppsViewMetrics {
    double spacing = 12;  // between the energy card, the header, the list and the footnote
    double titlePixelSize = 24;
    double subtitlePixelSize = 10;
    double titleToSubtitle = 2;
    double listCornerRadius = 12;
    double listPadding = 4;  // above and below the rows
    double rowHorizontalPadding = 12;
    double rowVerticalPadding = 7;
    double rowSpacing = 10;
    double iconSize = 24;
    double placeholderPixelSize = 18;  // the dashed outline where an application has no icon
    double namePixelSize = 12;
    double detailPixelSize = 10;
    double nameToDetail = 1;
    double leastSpacer = 8;  // between the name and the energy figure
    double energyPixelSize = 10;
    double quitColumnWidth = 16;
    double spinnerSize = 16;
    double dividerIndent = 44;  // under the name, after the icon
    double dividerThickness = 1;
    double dividerOpacity = 0.35;
    double quittingOpacity = 0.55;
    double footnotePixelSize = 10;
    double leaveDistance = 24;  // how far a leaving row moves toward the leading edge

    QFont titleFont() const;
    QFont subtitleFont() const;
    QFont nameFont() const;
    QFont detailFont() const;
    QFont energyFont() const;
    QFont footnoteFont() const;
};

// One row group's parts, in the list's coordinates.
struct AppsRowLayout {
    QRectF row, icon, name, detail, energy, quit;
    QRectF divider;  // empty under the last row
};
struct AppsListLayout {
    QList<AppsRowLayout> rows;
    double height = 0;
};

// The content of the panel's Apps tab: on top the significant-energy card (when asked), a header
// with the number of open applications and a summary line, the open applications with the energy
// each has used, a quit control per application, and a footnote. It drives its model's sampling
// from the panel's open state: the list refreshes every 15 s only while the tab is on screen in
// the open panel.
class AppsView : public QWidget {
    Q_OBJECT

public:
    // What the view reads besides its model: the battery (for the stored-energy estimate) and the
    // energy sampler (for the card).
    struct Environment {
        QPointer<BatteryMonitor> monitor;
        QPointer<SignificantEnergy> energy;
    };

    // Without a model the view makes its own on the platform's applications.
    AppsView(const Environment& environment, std::unique_ptr<OpenAppsModel> model, bool popoverOpen,
             bool showsLiveEnergy, QWidget* parent = nullptr);
    ~AppsView() override;

    OpenAppsModel& model() const { return *model_; }
    bool popoverOpen() const { return popoverOpen_; }
    // The panel opened or closed.
    void setPopoverOpen(bool open);
    // Starts the model's sampling while the panel is open, stops it otherwise.
    void syncSampling();
    std::optional<qint64> storedEnergyWh() const;
    QString headerSubtitle() const;

    // --- The rules, on given values ---
    // The battery's design capacity at 11.4 V, in whole Wh (halves away from zero); nothing
    // without a reading or a positive design capacity.
    static std::optional<qint64> storedEnergyWh(const std::optional<BatterySnapshot>& snapshot);
    static QString headerSubtitle(qint64 longOpenCount, std::optional<qint64> storedWh);
    static QString title(qsizetype appCount);
    static QString footnote(bool energyIsEstimated);
    // "—" without a figure, else the model's energy text.
    static QString energyFigure(std::optional<double> wattHours);
    // Secondary without a figure or below 2 Wh, primary below 10 Wh, orange from there.
    static DynamicColor energyColor(std::optional<double> wattHours);
    // Every application can be quit here but this program and the file manager.
    static bool offersQuit(const OpenApp& app);
    // The rows for a list `width` wide, given for each row whether it has a line under its name and
    // how wide its energy figure is.
    static AppsListLayout layOutList(double width, const QList<bool>& hasDetail, const QList<double>& energyWidths,
                                     const AppsViewMetrics& metrics = {});

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateHeader();

    std::unique_ptr<OpenAppsModel> model_;
    QPointer<BatteryMonitor> monitor_;
    bool popoverOpen_ = false;
    QWidget* header_ = nullptr;
    AppsList* list_ = nullptr;
};
