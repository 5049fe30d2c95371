/*
 * Tests TCSpinEdit, a line edit that holds an integer between MinValue and MaxValue and steps by
 * Increment through keys or through a TCSpinButton pair of TTimerSpeedButton arrows. The fixture
 * sets an increment of 10, a range of 100 to 2000 and a value of 400, and puts the field in an
 * active window beside a second line edit that takes the focus away. The tests cover clamping when
 * the field is left, reading bad text, stepping at the bounds, the key filter, selection on focus,
 * auto-repeat driven by TimerExpired, and a minimum height.
 */
#include "controls/spin_edit.h"
#include "widget_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The bit-rate field of the preferences next to another field that takes the focus away.
class SpinEdit : public ::testing::Test {
protected:
    // The window must be active for setFocus to deliver focus-in and focus-out events. The
    // clamping and selection tests depend on those events.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&edit);
        layout->addWidget(&other);
        edit.SetIncrement(10);
        edit.SetMinValue(100);
        edit.SetMaxValue(2000);
        edit.SetValue(400);
        pvtest::ShowAndWait(window);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit.setFocus();
    }

    // Clearing first means every typed character passes the field's key filter, starting from an
    // empty text.
    void Type(const QString& text) {
        edit.clear();
        QTest::keyClicks(&edit, text);
    }
    // Moving the focus away causes the field's focus-out, which is when the tests expect the value
    // to be clamped.
    void Leave() { other.setFocus(Qt::TabFocusReason); }

    QWidget window;
    TCSpinEdit edit;
    QLineEdit other;
};

TEST_F(SpinEdit, ANewFieldShowsZero) {
    TCSpinEdit fresh;
    EXPECT_EQ(fresh.text().toStdString(), "0");
    EXPECT_EQ(fresh.Value(), 0);
}

// setText skips the key filter. Then 5 rises to 100 and 2500 falls to 2000. Letters, a lone "-"
// and a number too large for int all end as the minimum, 100.
TEST_F(SpinEdit, LeavingTheFieldPullsTheValueIntoRange) {
    struct Case {
        const char* typed;
        const char* left;
    };
    for (const Case c : {Case{"5", "100"}, Case{"2500", "2000"}, Case{"abc", "100"},
                         Case{"777", "777"}, Case{"-", "100"}, Case{"99999999999", "100"}}) {
        edit.setFocus();
        edit.setText(QString::fromLatin1(c.typed)); // as if pasted: not filtered
        Leave();
        EXPECT_EQ(edit.text().toStdString(), c.left) << "typed " << c.typed;
    }
}

// Reading empty or non-integer text returns MinValue and writes it into the field. Reading does
// not clamp, so "5" gives 5.
TEST_F(SpinEdit, ReadingABadOrEmptyTextGivesMinValueAndShowsIt) {
    edit.setText(QString());
    EXPECT_EQ(edit.Value(), 100);
    EXPECT_EQ(edit.text().toStdString(), "100");
    edit.setText(QStringLiteral("12.5"));
    EXPECT_EQ(edit.Value(), 100);
    edit.setText(QStringLiteral("5")); // reading alone does not limit
    EXPECT_EQ(edit.Value(), 5);
}

// 1995 + 10 stops at 2000, not 2005, and a further Up stays at 2000. Likewise 105 - 10 = 95 rises
// to 100.
TEST_F(SpinEdit, ArrowsStepByIncrementAndStopAtTheBounds) {
    edit.SetValue(1995);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.Value(), 2000);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.Value(), 2000);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.Value(), 1990);
    edit.SetValue(105);
    edit.DownClick();
    EXPECT_EQ(edit.Value(), 100);
}

// Equal bounds, here 0 and 0, turn the limits off. UpClick at INT_MAX stays at INT_MAX instead of
// overflowing.
TEST_F(SpinEdit, EqualBoundsLeaveEveryValueUnlimited) {
    edit.SetMinValue(0);
    edit.SetMaxValue(0);
    edit.SetValue(-5000);
    EXPECT_EQ(edit.Value(), -5000);
    edit.SetValue(std::numeric_limits<int>::max());
    edit.UpClick(); // stops at the end of the range instead of wrapping
    EXPECT_EQ(edit.Value(), std::numeric_limits<int>::max());
}

// Only digits and sign characters pass: "1a2b-+x3" becomes "12-+3". With the editor disabled,
// typing and Backspace change nothing, but Up still steps 400 to 410.
TEST_F(SpinEdit, TypingAcceptsOnlyNumberCharacters) {
    Type(QStringLiteral("1a2b-+x3"));
    EXPECT_EQ(edit.text().toStdString(), "12-+3");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text().toStdString(), "12-+");

    edit.SetEditorEnabled(false);
    edit.setText(QStringLiteral("400"));
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("55"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text().toStdString(), "400");
    QTest::keyClick(&edit, Qt::Key_Up); // the arrows still work
    EXPECT_EQ(edit.Value(), 410);
}

// deselect clears the selection left by the tab entry, so the mouse case starts with nothing
// selected.
TEST_F(SpinEdit, EnteringByTabSelectsTheTextAndByMouseDoesNot) {
    other.setFocus();
    edit.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit.selectedText().toStdString(), "400");
    other.setFocus();
    edit.deselect();
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(5, edit.height() / 2));
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_TRUE(edit.selectedText().isEmpty());
}

TEST_F(SpinEdit, ReadOnlyFieldIgnoresTheArrows) {
    edit.setReadOnly(true);
    edit.UpClick();
    EXPECT_EQ(edit.Value(), 400);
}

// Clicking the up arrow while the other field has the focus steps 400 to 410 and moves the focus
// into the field.
TEST_F(SpinEdit, ClickingAnArrowStepsAndFocusesTheField) {
    other.setFocus();
    TTimerSpeedButton* up = edit.Button()->UpButton();
    QTest::mouseClick(up, Qt::LeftButton, {}, QPoint(up->width() / 2, up->height() / 2));
    EXPECT_EQ(edit.Value(), 410);
    EXPECT_TRUE(edit.hasFocus());
}

// The frame-rate threshold field: holding the down arrow repeats after the initial pause, then
// at the short interval, until the lower bound.
TEST_F(SpinEdit, HoldingAnArrowRepeatsUntilTheBound) {
    // TimerExpired is called directly instead of waiting. The press steps 13 to 12 and arms
    // kInitRepeatPause. The first expiry gives 11 and switches to kRepeatPause. Three more reach
    // 10 and then stay at the bound.
    edit.SetIncrement(1);
    edit.SetMinValue(10);
    edit.SetMaxValue(40);
    edit.SetValue(13);
    TTimerSpeedButton* down = edit.Button()->DownButton();
    const QPoint middle(down->width() / 2, down->height() / 2);
    QTest::mousePress(down, Qt::LeftButton, {}, middle);
    EXPECT_EQ(edit.Value(), 12);
    EXPECT_TRUE(down->Repeating());
    EXPECT_EQ(down->RepeatInterval(), TTimerSpeedButton::kInitRepeatPause);
    down->TimerExpired();
    EXPECT_EQ(edit.Value(), 11);
    EXPECT_EQ(down->RepeatInterval(), TTimerSpeedButton::kRepeatPause);
    down->TimerExpired();
    down->TimerExpired();
    down->TimerExpired();
    EXPECT_EQ(edit.Value(), 10);

    edit.SetValue(20);
    // The move keeps the left button held but puts the pointer at (200, 200), off the arrow. An
    // expiry then does not click, and the release stops the repeat.
    QMouseEvent away(QEvent::MouseMove, QPointF(200, 200), down->mapToGlobal(QPointF(200, 200)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(down, &away);
    down->TimerExpired(); // held, but not under the mouse: no click
    EXPECT_EQ(edit.Value(), 20);
    QTest::mouseRelease(down, Qt::LeftButton, {}, middle);
    EXPECT_FALSE(down->Repeating());
}

// Down clicks the lower half (400 to 390) and makes it the focused half, so Space clicks it again
// (380). Up then Space gives 390 and then 400.
TEST_F(SpinEdit, KeysOnTheArrowPairClickTheirHalf) {
    TCSpinButton* arrows = edit.Button();
    QTest::keyClick(arrows, Qt::Key_Down);
    EXPECT_EQ(edit.Value(), 390);
    QTest::keyClick(arrows, Qt::Key_Space); // the down half is the focused one now
    EXPECT_EQ(edit.Value(), 380);
    QTest::keyClick(arrows, Qt::Key_Up);
    QTest::keyClick(arrows, Qt::Key_Space);
    EXPECT_EQ(edit.Value(), 400);
}

// The height floor is the font's line height plus 6, both as the minimum height and after resizing
// to 5.
TEST_F(SpinEdit, NeverLowerThanItsFontNeeds) {
    const int line = QFontMetrics(edit.font()).height();
    EXPECT_GE(edit.minimumHeight(), line + 6);
    edit.resize(edit.width(), 5);
    EXPECT_GE(edit.height(), line + 6);
}

} // namespace
