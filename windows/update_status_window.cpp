/*
 * Builds the updater's dialog once and refits the same widgets for each status. showStatus records
 * the state along with the texts, and a click on the primary button reads that recorded state to
 * decide what it means. The window only hides itself and emits signals; cancelling the check and
 * opening the page are left to whoever is connected.
 */
#include "windows/update_status_window.h"

#include "platform/localization.h"
#include "ui/interface_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 380;
constexpr double kTitlePixels = 15;
constexpr double kBodyPixels = 13;

}  // namespace

UpdateStatusWindow::UpdateStatusWindow(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setWindowTitle(localized("Software Update"));
    setFixedWidth(kWindowWidth);
    title_ = new QLabel(this);
    title_->setFont(interfaceFont(kTitlePixels, QFont::Bold));
    title_->setWordWrap(true);
    title_->setTextFormat(Qt::PlainText);
    message_ = new QLabel(this);
    message_->setFont(interfaceFont(kBodyPixels, QFont::Normal));
    message_->setWordWrap(true);
    // The message can contain a version string taken from the feed, so markup in it must show as
    // literal text.
    message_->setTextFormat(Qt::PlainText);
    busy_ = new QProgressBar(this);
    // A minimum and maximum of 0 make Qt draw a moving busy indicator instead of a percentage.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    secondary_ = new QPushButton(this);
    primary_ = new QPushButton(this);
    primary_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(secondary_);
    buttons->addWidget(primary_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addWidget(busy_);
    layout->addLayout(buttons);

    connect(primary_, &QPushButton::clicked, this, [this] {
        if (state_ == UpdateStatus::State::checking) {
            // Cancel does not hide the window; its state stays checking until the next showStatus
            // call.
            Q_EMIT cancelRequested();
            return;
        }
        if (state_ == UpdateStatus::State::updateAvailable) Q_EMIT openPageRequested();
        hide();
    });
    connect(secondary_, &QPushButton::clicked, this, &QWidget::hide);
}

void UpdateStatusWindow::showStatus(const UpdateStatus& status, const QString& currentVersion) {
    state_ = status.state;
    // The labels keep their old texts, so titleText and messageText still return the previous
    // status's words after an idle one.
    if (status.state == UpdateStatus::State::idle) {
        hide();
        return;
    }
    title_->setText(status.title());
    const QString message = status.message(currentVersion);
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    busy_->setVisible(status.state == UpdateStatus::State::checking);
    secondary_->setVisible(status.state == UpdateStatus::State::updateAvailable);
    secondary_->setText(localized("Later"));
    switch (status.state) {
        case UpdateStatus::State::checking:
            primary_->setText(localized("Cancel"));
            break;
        case UpdateStatus::State::updateAvailable:
            primary_->setText(localized("Open Release Page"));
            break;
        default:
            primary_->setText(localized("OK"));
            break;
    }
    show();
    raise();
    activateWindow();
}

QString UpdateStatusWindow::titleText() const {
    return title_->text();
}

QString UpdateStatusWindow::messageText() const {
    return message_->text();
}

QStringList UpdateStatusWindow::buttonTexts() const {
    QStringList texts;
    for (const QPushButton* button : {secondary_, primary_}) {
        // isHidden looks at the button's own flag, so the answer holds while the window itself is
        // off screen, when isVisible would be false for both.
        if (!button->isHidden()) texts.append(button->text());
    }
    return texts;
}
