#pragma once

#include "windows/update_status.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The updater's own small window: a busy bar and Cancel while checking, then the result with OK,
// or, for a newer version, Later and a button that opens the release's page.
class UpdateStatusWindow : public QWidget {
    Q_OBJECT

public:
    explicit UpdateStatusWindow(QWidget* parent = nullptr);

    // Shows the window with `status`; an idle status hides it.
    void showStatus(const UpdateStatus& status, const QString& currentVersion);

    QString titleText() const;
    QString messageText() const;
    // The texts of the visible buttons, left to right.
    QStringList buttonTexts() const;

Q_SIGNALS:
    void cancelRequested();
    void openPageRequested();

private:
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QPushButton* secondary_ = nullptr;
    QPushButton* primary_ = nullptr;
    UpdateStatus::State state_ = UpdateStatus::State::idle;
};
