#include "window/main_window.h"

#include <utility>

#include "dialogs/api.h"
#include "forms/constants.h"
#include "forms/load_picture.h"
#include "forms/msg_box.h"
#include "forms/texts.h"
#include "platform/error.h"
#include "platform/ticks.h"

FrmTest::FrmTest()
    : Form(Design()),
      CmdOpen(Control<forms::CommandButton>("CmdOpen")),
      CmdBlur(Control<forms::CommandButton>("CmdBlur")),
      Label1(Control<forms::Label>("Label1")),
      Radius(Control<forms::HScrollBar>("Radius")),
      LblRadius(Control<forms::Label>("LblRadius")),
      Container(Control<forms::PictureBox>("Container")),
      Pic(Control<forms::PictureBox>("Pic")) {
    CmdBlur->Click.Connect(this, &FrmTest::CmdBlur_Click);
    CmdOpen->Click.Connect(this, &FrmTest::CmdOpen_Click);
    Pic->MouseDown.Connect(this, &FrmTest::Pic_MouseDown);
    Pic->MouseMove.Connect(this, &FrmTest::Pic_MouseMove);
    Radius->Change.Connect(this, &FrmTest::Radius_Change);
    Unload.Connect(this, &FrmTest::Form_Unload);
}

FrmTest::~FrmTest() = default;

Cimage& FrmTest::TheImage() {
    if (!Img) {
        Img = std::make_unique<Cimage>();
    }
    return *Img;
}

void FrmTest::CmdBlur_Click() {
    TheImage();
    // Always from the picture the box holds, never from what earlier blurs drew over it.
    const platform::PicturePtr picture = Pic->Picture();
    TheImage().LoadPictureFromStdPicture(picture.get());

    // The time covers reading the radius and the blur, not the import or the drawing.
    StartTick = static_cast<std::int32_t>(platform::GetTickCount());
    std::int32_t radiusX = Radius->Value();
    std::int32_t radiusY = Radius->Value();
    TheImage().Quorblend(radiusX, radiusY);
    const auto elapsed =
        static_cast<std::int32_t>(platform::GetTickCount() - static_cast<std::uint32_t>(StartTick));
    SetCaption(u"Quorblend用时：" + forms::CStr(elapsed) + u"ms");

    TheImage().OutPut(Pic->hDC());
    Pic->Refresh();
}

void FrmTest::CmdOpen_Click() {
    const forms::String path = API::ShowOpenFile(hWnd(),
                                                 u"All Suppported Images |*.bmp;*.jpg;*.gif;|"
                                                 u"BMP Images|*.bmp|JPG Images|*.jpg|"
                                                 u"Gif Images|*.gif",
                                                 u"选择图像", u"");
    if (path.empty()) {
        return;
    }

    // A file that cannot be loaded is reported, and the window stays as it was.
    platform::PicturePtr picture;
    try {
        picture = forms::LoadPicture(path);
    } catch (const platform::Error& error) {
        forms::MsgBox(this, forms::FromUtf8(error.what()), u"选择图像");
        return;
    }
    Pic->SetPicture(std::move(picture));

    // Centred in the frame, halves kept: a picture larger than the frame shows its middle.
    const float containerWidth = Container->ScaleWidth();
    const float picWidth = Pic->ScaleWidth();
    const float containerHeight = Container->ScaleHeight();
    const float picHeight = Pic->ScaleHeight();
    const auto left = static_cast<float>((containerWidth - picWidth) / 2.0);
    const auto top = static_cast<float>((containerHeight - picHeight) / 2.0);
    Pic->Move(left, top);
}

void FrmTest::Pic_MouseDown(std::int16_t Button, std::int16_t /*Shift*/, float X, float Y) {
    if (Button == forms::kLeftButton) {
        DownX = X;
        DownY = Y;
    }
}

// Keeps the point pressed under the pointer. A picture larger than the frame stops at the
// frame's left and top edges and refuses a move that would bring its right or bottom edge
// inside; it is not snapped to that limit. A picture with a positive offset on an axis (smaller
// than the frame and centred) does not move on that axis.
void FrmTest::Pic_MouseMove(std::int16_t Button, std::int16_t /*Shift*/, float X, float Y) {
    if (Button != forms::kLeftButton) {
        return;  // the left button alone, not with another one
    }
    NewLeft = Pic->Left() + X - DownX;
    NewTop = Pic->Top() + Y - DownY;

    if (!(Pic->Left() > 0)) {
        if (NewLeft > 0) {
            Pic->SetLeft(0);
        } else if (NewLeft >= Container->ScaleWidth() - Pic->ScaleWidth()) {
            Pic->SetLeft(NewLeft);
        }
    }

    if (Pic->Top() > 0) {
        return;
    }
    if (NewTop > 0) {
        Pic->SetTop(0);
    } else if (NewTop >= Container->ScaleHeight() - Pic->ScaleHeight()) {
        Pic->SetTop(NewTop);
    }
}

void FrmTest::Radius_Change() {
    LblRadius->SetCaption(forms::CStr(Radius->Value()));
}

void FrmTest::Form_Unload(bool& /*Cancel*/) {
    TheImage().DisposeResource();
    Img.reset();
}
