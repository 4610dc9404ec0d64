/*
 * Checks the window that puts a keep-awake question to the user: one picture of the setup
 * question, then the geometry and the answers of both questions. The expected layout is worked out
 * apart from the view and compared with the real buttons. Clicks and key presses are then sent to
 * the view, and the answers it signals are collected in order.
 */
#include "tabs/awake_question.h"

#include "approved_image.h"
#include "battery/formatting.h"
#include "platform/render.h"
#include "tabs/keep_awake_card.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QApplication>

namespace {

// Fixed figures keep the wording, and with it the approved picture, the same on every run.
AwakeAlert setupQuestion() {
    return KeepAwakeCard::setupAlert(formatTemperature(45.0, 1, false), 20);
}

AwakeAlert safetyNetQuestion() {
    return KeepAwakeCard::safetyNetAlert(formatTemperature(45.0, 1, false), 15, false);
}

TEST(AwakeQuestionRender, TheSetupQuestionInTheLaunchWindowsLook) {
    AwakeQuestionView view(setupQuestion());
    expectMatchesApproved(renderToImage(&view, 2), "tabs/awake-question-setup@2x");
}

// Each question laid out top to bottom: badge, title, explanation, then its buttons, none
// overlapping and all inside the window; each answer is its button, Return the focused one,
// Escape none.
TEST(AwakeQuestionView, EveryAnswerIsAButtonOfItsOwn) {
    for (const AwakeAlert& alert : {setupQuestion(), safetyNetQuestion()}) {
        SCOPED_TRACE(alert.message.toStdString());
        AwakeQuestionView view(alert);
        view.show();
        const AwakeQuestionLayout layout = layOutAwakeQuestion(alert);
        const QRectF window(QPointF(0, 0), layout.size);
        EXPECT_LE(layout.badge.bottom(), layout.title.top());
        EXPECT_LE(layout.title.bottom(), layout.body.top());
        ASSERT_EQ(layout.buttons.size(), alert.buttons.size());
        // Starting at the explanation's bottom makes the first button's check cover the text too,
        // not just the other buttons.
        double above = layout.body.bottom();
        for (const QRectF& button : layout.buttons) {
            EXPECT_LE(above, button.top());
            EXPECT_TRUE(window.contains(button));
            above = button.bottom();
        }

        QList<int> given;
        QObject::connect(&view, &AwakeQuestionView::answered, [&given](int index) { given.append(index); });
        const QList<QAbstractButton*> buttons = view.buttons();
        ASSERT_EQ(buttons.size(), alert.buttons.size());
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->text(), alert.buttons[i]);
            // Widgets sit on whole pixels while the layout uses fractions, so the layout is
            // rounded before comparing.
            EXPECT_EQ(buttons[i]->geometry(), layout.buttons[i].toRect());
            EXPECT_EQ(buttons[i]->focusPolicy(), Qt::StrongFocus) << "the keyboard reaches every answer";
            buttons[i]->click();
        }
        // The last button gets the focus so that Return can't pass by simply giving the first
        // answer.
        buttons.last()->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(buttons.last(), &enter);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(buttons.last(), &escape);
        QList<int> expected;
        for (qsizetype i = 0; i < buttons.size(); ++i) expected.append(static_cast<int>(i));
        // With two buttons the full record is 0 and 1 from the clicks, 1 from Return and -1 from
        // Escape.
        expected << static_cast<int>(buttons.size() - 1) << -1;
        EXPECT_EQ(given, expected);
    }
}

}  // namespace
