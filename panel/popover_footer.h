#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

// A small bordered button of the footer, showing either a symbol or a title.
class FooterButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double kHeight = 20;
    static constexpr double kSymbolWidth = 28;
    static constexpr double kTitlePadding = 9;  // left and right of a title
    static constexpr double kTitlePixelSize = 11;
    static constexpr double kSymbolPixelSize = 12;
    static constexpr double kRadius = 5;

    // A symbol button (`symbol` non-empty) or a title button.
    FooterButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    // The title's baseline from the button's top.
    double baseline() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbol_;
    bool hovered_ = false;
};

// The panel's bottom row: the "Brightwell" wordmark, then on the right the check-for-updates,
// settings and quit buttons, all on the wordmark's baseline. The check-for-updates button is left
// out where the build has no update channel (setShowsUpdateButton).
class PopoverFooter : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSpacing = 7;
    static constexpr double kTopInset = 2;
    static constexpr double kWordmarkPixelSize = 20;
    static constexpr const char* kUpdateSymbol = "arrow.triangle.2.circlepath";
    static constexpr const char* kSettingsSymbol = "gearshape";

    // `onCheck` starts a check for updates; `onSettings` opens the settings window.
    PopoverFooter(bool canCheck, std::function<void()> onCheck, std::function<void()> onSettings,
                  QWidget* parent = nullptr);

    void setCanCheck(bool canCheck);
    bool canCheck() const { return canCheck_; }
    // Shows or leaves out the check-for-updates button; the others close up to the right.
    void setShowsUpdateButton(bool shows);
    FooterButton* checkButton() const { return check_; }
    FooterButton* settingsButton() const { return settings_; }
    FooterButton* quitButton() const { return quit_; }

    // The display name in its three runs.
    static QStringList wordmarkRuns();
    static QFont wordmarkFont();

    // Marks the quit as the user's own and asks the application to end.
    static void quit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutButtons();
    double wordmarkBaseline() const;

    bool canCheck_ = false;
    std::function<void()> onCheck_;
    std::function<void()> onSettings_;
    FooterButton* check_ = nullptr;
    FooterButton* settings_ = nullptr;
    FooterButton* quit_ = nullptr;
};
