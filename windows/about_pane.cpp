/*
 * Builds the About tab once, in the constructor, as a column of blocks: the product, the
 * computer's facts, and then support and the maker's links if the services carry them. Each make
 * method returns a finished widget for that column, and two of them also leave a pointer in a
 * member, version_ for the accessor and uptime_ for showEvent. The facts are read while the card
 * is built and stay as they are, except the uptime, which is read again whenever the pane is
 * shown. The buttons act at the moment of the click, through the services or the enclosing
 * settings window.
 */
#include "windows/about_pane.h"

#include "battery/system_info.h"
#include "platform/localization.h"
#include "platform/platform.h"
#include "platform/system_facts.h"
#include "settings/icon_style.h"
#include "tabs/app_icon_view.h"
#include "ui/card_background.h"
#include "ui/palette.h"
#include "ui/stat_row.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"
#include "windows/settings_blocks.h"
#include "windows/settings_rules.h"

using namespace SettingsMetrics;
using namespace SettingsBlocks;

namespace {

// The product card.
constexpr double kIconSize = 68;
// The widest shadow outline is larger than the body by this much in all, which is 3 on each side.
constexpr double kIconShadowRadius = 6;
constexpr double kIconShadowY = 3;
constexpr double kIconShadowOpacity = 0.35;
constexpr double kProductNameSize = 17;
constexpr int kProductSpacing = 10;
constexpr int kProductTextSpacing = 3;
constexpr double kProductPadding = 6;
constexpr double kCardPadding = 12;
constexpr int kFactsSpacing = 7;
constexpr double kSupportPadding = 11;

// The application's icon with its soft shadow.
class ProductIcon : public QWidget {
public:
    ProductIcon() {
        // The height is 68 + 3 + 6 = 77: the extra 9 leave room below the icon for the dropped
        // shadow, since a widget's painting is clipped at its edges.
        setFixedSize(static_cast<int>(kIconSize),
                     static_cast<int>(kIconSize + kIconShadowY + kIconShadowRadius));
        setObjectName("productIcon");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One factor turns canvas units into widget units, 68 / 1024 or about 0.066. The body, its
        // corner radius and the icon all use it, so the shadow lines up with the drawn icon.
        const double scale = kIconSize / AppIconView::kStandardCanvas;
        const QRectF full = AppIconView::bodyRect(AppIconView::kStandardCanvas);
        const QRectF body(full.topLeft() * scale, full.size() * scale);
        // The shadow under the body: a few widening, fading outlines of it, offset down.
        constexpr int kShadowSteps = 6;
        const double radius = AppIconView::kCornerRadius * scale;
        // Goes from the widest outline to the narrowest. Step 6 grows by 6, so it reaches 3 past
        // the body at the sides and, with the drop of 3, level with its top and 6 below its
        // bottom; step 1 grows by only 1. Each layer has opacity 0.35 / 6, about 0.058, and where
        // they overlap they add up, so the shadow is darkest near the body.
        for (int step = kShadowSteps; step >= 1; --step) {
            const double grow = kIconShadowRadius * step / kShadowSteps;
            const QRectF shadow =
                body.adjusted(-grow / 2, kIconShadowY - grow / 2, grow / 2, kIconShadowY + grow / 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(Palette::shadow, kIconShadowOpacity / kShadowSteps));
            // Each edge has moved out by half the growth, so the radius grows by the same half and
            // the corners stay parallel to the body's.
            painter.drawPath(AppIconView::continuousRoundedRect(shadow, radius + grow / 2));
        }
        // The icon is drawn at its own 1024-point canvas, scaled down.
        painter.save();
        painter.scale(scale, scale);
        AppIconView::paint(painter, IconStyle::Premium, AppIconView::kStandardCanvas,
                           AppIconView::kStandardLaptopSize);
        painter.restore();
    }
};

}  // namespace

// The services are kept by reference, so the caller's object must outlive the pane: the click
// handlers read it long after this returns. The order of the calls below is the order on screen.
AboutPane::AboutPane(const MenuBarSettingsView::Services& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    auto* layout = paneStack(this);
    layout->addWidget(makeProductCard());
    layout->addWidget(makeFactsCard());
    // Support and the maker's pages, when the build names them.
    if (!services.supportAddress.isEmpty()) layout->addWidget(makeSupportCard());
    if (!services.makerLinks.isEmpty()) layout->addWidget(makeMakerSection());
}

// The widgets are made without a parent and get one when their layout is installed on the card.
// The version text is composed once, from the version and build the services hold at that time.
QWidget* AboutPane::makeProductCard() {
    auto* product = new QWidget;
    auto* productLayout = new QVBoxLayout(product);
    const int productPadding = static_cast<int>(kProductPadding);
    productLayout->setContentsMargins(0, productPadding, 0, productPadding);
    productLayout->setSpacing(kProductSpacing);
    productLayout->addWidget(new ProductIcon, 0, Qt::AlignHCenter);
    auto* name = new SettingsText("Brightwell", kProductNameSize, QFont::Bold, SystemColors::label);
    name->setSingleLine(true);
    version_ = new SettingsText(SettingsRules::versionText(services_.version, services_.build), kCaption,
                                QFont::Normal, SystemColors::secondaryLabel);
    version_->setSingleLine(true);
    version_->setTabularDigits(true);
    version_->setObjectName("versionText");
    auto* tagline = new SettingsText(localized("Your laptop’s battery, beautifully understood."), kCaption2,
                                     QFont::Normal, SystemColors::tertiaryLabel);
    tagline->setSingleLine(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kProductTextSpacing);
    texts->addWidget(name, 0, Qt::AlignHCenter);
    texts->addWidget(version_, 0, Qt::AlignHCenter);
    // Sets the tagline a little further from the version than the version is from the name.
    texts->addSpacing(1);
    texts->addWidget(tagline, 0, Qt::AlignHCenter);
    productLayout->addLayout(texts);
    // The product card stands on the pane's own ground, which is dark in either appearance.
    ViewAppearance::set(product, Appearance::Dark);
    return product;
}

QWidget* AboutPane::makeFactsCard() {
    auto* facts = new QWidget;
    auto* factsLayout = new QVBoxLayout(facts);
    const int cardPadding = static_cast<int>(kCardPadding);
    factsLayout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    factsLayout->setSpacing(kFactsSpacing);
    auto* factsHeader =
        new SettingsText(localized("This computer"), kCaption, QFont::DemiBold, SystemColors::secondaryLabel);
    factsHeader->setSingleLine(true);
    factsLayout->addWidget(factsHeader);
    // On Linux the version row names the distribution, so it is labelled for any system.
    const bool isMac = Platform::systemFacts().operatingSystem().name == "macOS";
    const QList<QPair<QString, QString>> rows = {
        {localized("Model"), SystemInfo::model()},
        {localized("Chip"), SystemInfo::chip()},
        {localized("CPU"), SystemInfo::cores()},
        {localized("Memory"), SystemInfo::memory()},
        {isMac ? QString("macOS") : localized("System"), SystemInfo::macOSVersion()},
        {localized("Uptime"), SystemInfo::uptimeText()},
    };
    // uptime_ is overwritten on every pass and so ends at the last row. Uptime must therefore stay
    // last in the list above, or showEvent would write the uptime into another row.
    for (const auto& [label, value] : rows) {
        auto* statRow = new StatRow(label, value, SystemColors::label);
        factsLayout->addWidget(statRow);
        uptime_ = statRow;
    }
    return new CardBackground(facts, kSectionCornerRadius);
}

QWidget* AboutPane::makeSupportCard() {
    auto* email = smallButton(localized("Email"));
    email->setObjectName("email");
    // The window is looked up at the click, as the pane need not be inside it yet while the card
    // is built. In a window of another type the cast gives null and the click does nothing.
    connect(email, &QAbstractButton::clicked, this, [this] {
        if (auto* view = qobject_cast<MenuBarSettingsView*>(window())) view->emailSupport();
    });
    auto* texts =
        stackOf({calloutText(localized("Questions or feedback?")), noteText(services_.supportAddress)}, 1);
    // Together with the stretch of 1 below, this gives the texts the spare width and keeps the
    // button at the far edge.
    texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* support = new QWidget;
    auto* supportLayout = new QHBoxLayout(support);
    const int padding = static_cast<int>(kSupportPadding);
    supportLayout->setContentsMargins(padding, padding, padding, padding);
    supportLayout->setSpacing(kRowSpacing);
    supportLayout->addWidget(
        new SettingsSymbol("lifepreserver", kCallout, Palette::deviceBlue, kSymbolColumn));
    supportLayout->addWidget(texts, 1);
    supportLayout->addSpacing(static_cast<int>(kSpacerMinimum));
    supportLayout->addWidget(email, 0, Qt::AlignVCenter);
    return new CardBackground(support, kSectionCornerRadius);
}

QWidget* AboutPane::makeMakerSection() {
    auto* maker = new SettingsSection(localized("THE MAKER"));
    bool first = true;
    for (const auto& link : services_.makerLinks) {
        // Dividers go between links only: three links get two.
        if (!first) maker->addDivider();
        first = false;
        auto* open = smallButton(localized("Open"));
        // The handler takes its own copy of the address, because it runs long after this loop has
        // ended.
        const QUrl address = link.address;
        connect(open, &QAbstractButton::clicked, this, [this, address] {
            if (services_.openUrl) services_.openUrl(address);
        });
        auto* texts = stackOf({calloutText(link.title), noteText(address.toDisplayString())}, 1);
        texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        maker->add(row("link", {texts, open}));
    }
    return maker;
}

// The text is renewed by the show event and not by a timer, so it stands still while the pane
// stays open. uptime_ is held as a plain QWidget, hence the cast.
void AboutPane::showEvent(QShowEvent* event) {
    // The uptime is the one fact that moves while the program runs.
    if (auto* statRow = qobject_cast<StatRow*>(uptime_)) statRow->setValue(SystemInfo::uptimeText());
    QWidget::showEvent(event);
}
