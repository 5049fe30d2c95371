/*
 * Tests a picture button, TImageButton, by sending it real Qt mouse, key and focus events and then
 * reading its draw state, its work bitmap, its mask and its signals. The ImageButton fixture
 * places three dressed buttons side by side in a shown window. DialogKeys places an edit, an OK
 * button and a Cancel button in an open dialog and puts the focus in the edit. Between them the
 * tests cover pressing and hovering, latching in groups, shaping by the transparent colour,
 * keyboard focus, and the Enter and Escape keys of a dialog.
 */
#include "controls/image_button.h"
#include "widget_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The colour outside the button body; the tests expect it to become the automatic transparent
// colour, so it drops out of the mask.
constexpr QRgb kOutside = qRgb(255, 0, 255);
constexpr QRgb kBase = qRgb(100, 100, 100);
constexpr QRgb kDown = qRgb(30, 30, 30);
constexpr QRgb kDisabled = qRgb(200, 200, 200);

// 20 x 20 pictures whose left five columns are outside the button.
QImage Face(QRgb body) {
    // Pixel (0, 19) stays kOutside; the transparent-colour test replaces exactly that pixel and
    // sees the automatic colour follow it.
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(kOutside);
    for (int y = 0; y < 20; ++y) {
        for (int x = 5; x < 20; ++x) {
            picture.setPixel(x, y, body);
        }
    }
    return picture;
}

// The disabled picture is kOutside except for row 10, which spans all 20 columns. So when
// disabled, button pixel (2, 10) joins the mask while (2, 11) does not, and pixel (12, 11) still
// shows the base.
void Dress(TImageButton& button) {
    button.resize(20, 20);
    button.SetNoneBit(Face(kBase));
    button.SetDownBit(Face(kDown));
    QImage disabled(20, 20, QImage::Format_RGB32);
    disabled.fill(kOutside);
    for (int x = 0; x < 20; ++x) {
        disabled.setPixel(x, 10, kDisabled); // a line that reaches into the outside
    }
    button.SetDisableBit(disabled);
}

// Forcing the alpha byte to 0xff lets the result compare equal with the opaque qRgb constants,
// whatever alpha the bitmap stores.
QRgb WorkPixel(const TImageButton& button, int x, int y) {
    return button.WorkBitmap().pixel(x, y) | 0xff000000u;
}

class ImageButton : public ::testing::Test {
protected:
    // The buttons start at x = 10, 40 and 70 and are 20 wide, so none overlap. The window is
    // exposed before any test sends events to them.
    void SetUp() override {
        window.resize(200, 100);
        for (TImageButton* button : {&a, &b, &c}) {
            Dress(*button);
        }
        a.move(10, 10);
        b.move(40, 10);
        c.move(70, 10);
        pvtest::ShowAndWait(window);
    }

    static void ClickOn(TImageButton& button) {
        // Point (10, 10) lies in columns 5 to 19, the opaque body, so the click lands on the
        // button itself.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    }

    QWidget window;
    TImageButton a{&window};
    TImageButton b{&window};
    TImageButton c{&window};
};

// A release at (150, 80), far outside the button, cancels the press: no click and back to dsNone.
// A release inside clicks once, leaves dsOver because the mouse is still over the button, and
// gives it focus.
TEST_F(ImageButton, ShowsTheDownPictureWhileHeldAndClicksOnlyWhenReleasedOverIt) {
    QSignalSpy clicks(&a, &TImageButton::OnClick);
    QTest::mousePress(&a, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(a.DrawState(), TImageButton::dsDown);
    EXPECT_EQ(WorkPixel(a, 10, 10), kDown);
    QTest::mouseRelease(&a, Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_EQ(a.DrawState(), TImageButton::dsNone);
    EXPECT_EQ(WorkPixel(a, 10, 10), kBase);
    EXPECT_EQ(clicks.count(), 0);

    QTest::mousePress(&a, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&a, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(a.DrawState(), TImageButton::dsOver);
    EXPECT_EQ(WorkPixel(a, 10, 10), kBase); // no over picture: the base shows
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(a.hasFocus());
}

TEST_F(ImageButton, OverPictureShowsWhileTheMouseIsInside) {
    const QRgb over = qRgb(0, 90, 200);
    a.SetOverBit(Face(over));
    QSignalSpy enters(&a, &TImageButton::OnMouseEnter);
    QSignalSpy leaves(&a, &TImageButton::OnMouseLeave);
    // The enter event is sent directly instead of moving the cursor. Its local point (10, 10) lies
    // in the body.
    QEnterEvent enter(QPointF(10, 10), QPointF(20, 20), a.mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(&a, &enter);
    EXPECT_TRUE(a.MouseInside());
    EXPECT_EQ(a.DrawState(), TImageButton::dsOver);
    EXPECT_EQ(WorkPixel(a, 10, 10), over);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&a, &leave);
    EXPECT_EQ(a.DrawState(), TImageButton::dsNone);
    EXPECT_EQ(WorkPixel(a, 10, 10), kBase);
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(leaves.count(), 1);
}

// With group 2 and no AllowAllUp, clicking the down button keeps it down, and clicking another
// moves the latch. Asking the only down button to go up is ignored.
TEST_F(ImageButton, GroupWithoutAllowAllUpKeepsExactlyOneDown) {
    a.SetGI(2);
    b.SetGI(2);
    a.SetDown(true);
    ClickOn(a);
    EXPECT_TRUE(a.Down());
    ClickOn(b);
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    EXPECT_EQ(a.DrawState(), TImageButton::dsNone);
    b.SetDown(false); // a latched button is released only by another one
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(c.Down()); // not in the group
}

// Setting AllowAllUp on one member is seen on every member of group 1. A click then toggles a, and
// clicking c while a is down releases a.
TEST_F(ImageButton, GroupWithAllowAllUpTogglesAndReleasesTheOthers) {
    for (TImageButton* button : {&a, &b, &c}) {
        button->SetGI(1);
    }
    a.SetAAU(true); // spreads to the whole group
    EXPECT_TRUE(c.AllowAllUp());
    ClickOn(a);
    EXPECT_TRUE(a.Down());
    EXPECT_EQ(WorkPixel(a, 10, 10), kDown);
    ClickOn(a);
    EXPECT_FALSE(a.Down());
    ClickOn(a);
    ClickOn(c);
    EXPECT_FALSE(a.Down());
    EXPECT_TRUE(c.Down());
}

// Group 0 means no group: SetDown(true) is ignored there, and moving a down button back to 0
// releases it.
TEST_F(ImageButton, DownNeedsAGroup) {
    a.SetDown(true);
    EXPECT_FALSE(a.Down());
    a.SetGI(3);
    a.SetDown(true);
    EXPECT_TRUE(a.Down());
    a.SetGI(0); // leaving the group releases it
    EXPECT_FALSE(a.Down());
}

// Opaque pixels of the disabled picture replace the base (row 10), other pixels keep the base (row
// 11). The mask is then taken from that composed picture, which adds (2, 10).
TEST_F(ImageButton, DisabledPictureIsDrawnOverTheBaseAndShapesTheButton) {
    EXPECT_FALSE(a.mask().contains(QPoint(2, 10)));
    a.SetEnabled(false);
    EXPECT_EQ(WorkPixel(a, 12, 10), kDisabled);
    EXPECT_EQ(WorkPixel(a, 12, 11), kBase);
    EXPECT_TRUE(a.mask().contains(QPoint(2, 10)));
    EXPECT_FALSE(a.mask().contains(QPoint(2, 11)));
    a.SetEnabled(true);
    EXPECT_FALSE(a.mask().contains(QPoint(2, 10)));
}

// Clicks go to the window handle so that Qt chooses the receiver by mask: (12, 20) maps to button
// point (2, 10), outside the mask, and (22, 20) maps to (12, 10), inside it.
TEST_F(ImageButton, ClicksOnTransparentPixelsReachWhatLiesBehind) {
    QSignalSpy clicks(&a, &TImageButton::OnClick);
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    // (12, 20) in the window is (2, 10) of the button: outside its picture.
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(12, 20));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(22, 20));
    EXPECT_EQ(clicks.count(), 1);
}

// After SetTraCol the mode is tmFixed, and a new base picture no longer changes the colour.
// Magenta is transparent again and (2, 10) leaves the mask.
TEST_F(ImageButton, AutomaticTransparentColourFollowsTheBasePicture) {
    EXPECT_EQ(a.TransparentColor().rgb(), kOutside);
    QImage green = Face(kBase);
    green.setPixel(0, 19, qRgb(0, 255, 0));
    a.SetNoneBit(green);
    EXPECT_EQ(a.TransparentColor().rgb(), qRgb(0, 255, 0));
    EXPECT_TRUE(a.mask().contains(QPoint(2, 10))); // magenta is now part of the picture

    a.SetTraCol(QColor(kOutside));
    EXPECT_EQ(a.TransparentMode(), TImageButton::tmFixed);
    a.SetNoneBit(green);
    EXPECT_EQ(a.TransparentColor().rgb(), kOutside);
    EXPECT_FALSE(a.mask().contains(QPoint(2, 10)));
}

// Pressing Space only shows the down picture; the click comes on release.
TEST_F(ImageButton, SpaceClicksTheFocusedButton) {
    QSignalSpy clicks(&b, &TImageButton::OnClick);
    b.setFocus(Qt::TabFocusReason);
    QTest::keyPress(&b, Qt::Key_Space);
    EXPECT_EQ(b.DrawState(), TImageButton::dsDown);
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyRelease(&b, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(b.DrawState(), TImageButton::dsNone);
}

TEST_F(ImageButton, TabMovesTheFocusBetweenButtons) {
    a.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(a.Focused());
    QTest::keyClick(&a, Qt::Key_Tab);
    EXPECT_FALSE(a.Focused());
    EXPECT_TRUE(b.Focused());
}

// Focusing a first makes b take the focus again, this time by tab. Only a tab focus changes what b
// paints; a mouse focus leaves the snapshot the same.
TEST_F(ImageButton, KeyboardFocusIsShownAndClickFocusIsNot) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QImage plain = pvtest::Snapshot(b);
    b.setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(b.Focused());
    EXPECT_EQ(pvtest::Snapshot(b), plain);
    a.setFocus(Qt::TabFocusReason);
    b.setFocus(Qt::TabFocusReason);
    EXPECT_NE(pvtest::Snapshot(b), plain);
}

class DialogKeys : public ::testing::Test {
protected:
    // OK carries QDialog::Accepted and is the default button; Cancel carries 2 and answers Escape.
    // The focus starts in the edit, so neither button holds it.
    void SetUp() override {
        dialog.resize(300, 100);
        edit.move(10, 10);
        for (TImageButton* button : {&ok, &cancel}) {
            Dress(*button);
        }
        ok.move(100, 60);
        ok.SetModalResult(QDialog::Accepted);
        ok.SetDefault(true);
        cancel.move(140, 60);
        cancel.SetModalResult(2);
        cancel.SetCancel(true);
        dialog.open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        edit.setFocus();
    }

    QDialog dialog;
    QLineEdit edit{&dialog};
    TImageButton ok{&dialog};
    TImageButton cancel{&dialog};
};

// Return in the edit reaches the default button. Its click sets the dialog result and closes the
// dialog.
TEST_F(DialogKeys, EnterClicksTheDefaultButton) {
    QSignalSpy clicks(&ok, &TImageButton::OnClick);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogKeys, EscapeClicksTheCancelButton) {
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_FALSE(dialog.isVisible());
}

// The focused button takes Enter itself, even though OK is the default.
TEST_F(DialogKeys, EnterOnAFocusedButtonClicksThatButton) {
    cancel.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&cancel, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), 2);
}

// A disabled default button gives no click, and the dialog stays open.
TEST_F(DialogKeys, DisabledDefaultButtonIgnoresEnter) {
    ok.SetEnabled(false);
    QSignalSpy clicks(&ok, &TImageButton::OnClick);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
