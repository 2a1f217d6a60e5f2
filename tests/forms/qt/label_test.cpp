/*
 * Checks how a label's geometry answers to its caption, with AutoSize on and off. Sizes are
 * compared with the metrics of the label's own font, not with fixed pixel counts, so the tests
 * hold for whatever font is installed.
 */
#include "forms/qt/label.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "tests/forms/qt/forms_test_support.h"

namespace {

using LabelTest = testsupport::FormsTest;

TEST_F(LabelTest, AutoSizeMakesTheWidthFollowTheTextAndKeepsTheLeftEdge) {
    QWidget window;
    auto* label = new forms::qt::Label(&window);
    label->setGeometry(976, 598, 12, 12);
    label->SetAutoSize(true);
    label->SetCaption(u"20");
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->width(), metrics.horizontalAdvance("20"));
    EXPECT_GE(label->height(), metrics.height()) << "tall enough for the text";

    label->SetCaption(u"500");
    const int wide = label->width();
    EXPECT_GE(wide, metrics.horizontalAdvance("500"));
    label->SetCaption(u"1");
    // Compared with the width for "500", so an AutoSize that only ever grows would fail here.
    EXPECT_LT(label->width(), wide) << "it narrows again";
    EXPECT_GE(label->width(), metrics.horizontalAdvance("1"));
    EXPECT_EQ(label->pos(), QPoint(976, 598));
    EXPECT_EQ(label->Caption(), u"1");
}

TEST_F(LabelTest, WithoutAutoSizeTheSizeStays) {
    QWidget window;
    auto* label = new forms::qt::Label(&window);
    label->setGeometry(240, 598, 57, 25);
    // Twelve wide characters in 57 pixels: the text does not fit, yet the geometry must stay.
    label->SetCaption(u"模糊半径模糊半径模糊半径");
    EXPECT_EQ(label->geometry(), QRect(240, 598, 57, 25));
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    // Left to detect the format itself, a QLabel would take this string for rich text.
    label->SetCaption(u"<b>1</b>");
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << "a caption is text, never markup";
}

}  // namespace
