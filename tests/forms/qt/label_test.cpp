#include "forms/qt/label.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "tests/forms/qt/forms_test_support.h"

namespace {

// What Qt's label makes of the label (its behaviour is tests/forms/label_test.cpp): a size
// measured in its own font, no focus, and a caption that is never markup.
using QtLabelTest = testsupport::FormsTest;

TEST_F(QtLabelTest, AutoSizeFitsTheTextInTheLabelsFont) {
    QWidget window;
    auto* label = new forms::qt::Label(&window);
    label->setGeometry(976, 598, 12, 12);
    label->SetAutoSize(true);
    label->SetCaption(u"20");
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->width(), metrics.horizontalAdvance("20"));
    EXPECT_GE(label->height(), metrics.height()) << "tall enough for the text";

    label->SetCaption(u"500");
    EXPECT_GE(label->width(), metrics.horizontalAdvance("500"));
    label->SetCaption(u"1");
    EXPECT_GE(label->width(), metrics.horizontalAdvance("1"));
}

TEST_F(QtLabelTest, ALabelTakesNoFocusAndShowsPlainText) {
    QWidget window;
    auto* label = new forms::qt::Label(&window);
    label->setGeometry(240, 598, 57, 25);
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    label->SetCaption(u"<b>1</b>");
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << "a caption is text, never markup";
}

}  // namespace
