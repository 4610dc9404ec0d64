/*
 * Draws the whole panel on the stable and the classic path into framed images and writes them as
 * PNG files under the current directory, for a person to look at. The tests themselves hold only
 * to what can be counted: an image came out and was written, the stable one has its fixed height,
 * and the symbols the panel names have valid SVG files. Each image gets its own fixture and
 * controller, closed again before the next one is made.
 */
#include "panel/menu_panel_controller.h"
#include "panel/panel_test_support.h"
#include "panel/popover_footer.h"
#include "platform/platform_version.h"
#include "platform/render.h"
#include "ui/view_appearance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

#include <iostream>
#include "test_paths.h"

namespace {

// The panel drawn over a plain desktop colour, as it looks on screen.
QImage renderPanel(bool stable, Appearance appearance) {
    // The version chooses the path, 27 the stable panel and 26 the classic one, so it is set
    // before the fixture, the controller and the root view are made.
    ScopedPlatformVersion version(stable ? 27 : 26);
    PanelFixture fixture;
    MenuPanelController controller;
    std::unique_ptr<PopoverView> root = fixture.makeRoot();
    root->setAppearance(appearance);
    controller.present(std::move(root), PanelAnchor::fixed(QRect(300, 0, 24, 24)));
    PanelWindow* panel = controller.panel();
    if (panel == nullptr) return {};
    ViewAppearance::set(panel, appearance);
    const QImage shot = renderToImage(panel, 2);
    constexpr int kMargin = 32;
    // The margin is added in points and the sum scaled back to pixels: at ratio 2 a panel of 400
    // by 664 gives 464 by 728 points, an image of 928 by 1456.
    const QSizeF points = QSizeF(shot.size()) / shot.devicePixelRatio();
    QImage framed(((points + QSizeF(2 * kMargin, 2 * kMargin)) * shot.devicePixelRatio()).toSize(),
                  QImage::Format_ARGB32_Premultiplied);
    // With the ratio set the painter works in points, so the shot lands 32 points in at its own
    // size.
    framed.setDevicePixelRatio(shot.devicePixelRatio());
    framed.fill(appearance == Appearance::Dark ? QColor(58, 62, 70) : QColor(196, 204, 214));
    QPainter painter(&framed);
    painter.drawImage(QPoint(kMargin, kMargin), shot);
    painter.end();
    controller.close();
    return framed;
}

QString outputFolder() {
    const QString folder = QDir::current().absoluteFilePath("panel-renders");
    QDir().mkpath(folder);
    return folder;
}

// The symbols the panel draws (swipe hint and footer) all have drawings.
TEST(PanelRenderTest, PanelSymbolsHaveDrawings) {
    for (const char* name : {"chevron.compact.left", "chevron.compact.right", PopoverFooter::kUpdateSymbol,
                             PopoverFooter::kSettingsSymbol}) {
        const QString path = testpaths::sourceDir() + "/resources/symbols/" + name + ".svg";
        QSvgRenderer svg(path);
        EXPECT_TRUE(svg.isValid()) << name;
    }
}

TEST(PanelRenderTest, WritesStableDarkAndClassicLight) {
    struct Case {
        const char* file;
        bool stable;
        Appearance appearance;
        int pointHeight;  // the panel's height in points, without the frame
    };
    const Case cases[] = {
        {"popover-stable-dark.png", true, Appearance::Dark, 664},
        {"popover-classic-light.png", false, Appearance::Light, 0},
    };
    for (const Case& c : cases) {
        const QImage image = renderPanel(c.stable, c.appearance);
        ASSERT_FALSE(image.isNull()) << c.file;
        // Zero skips the check, since the classic panel takes its height from its content.
        if (c.pointHeight > 0) {
            EXPECT_EQ(image.height(), (c.pointHeight + 64) * 2) << c.file;
        }
        const QString path = outputFolder() + "/" + c.file;
        ASSERT_TRUE(writePng(image, path)) << path.toStdString();
        std::cout << "[panel render] " << path.toStdString() << std::endl;
    }
}

}  // namespace
