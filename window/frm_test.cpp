#include "window/frm_test.h"

#include <utility>

#include "dialogs/api.h"
#include "platform/error.h"
#include "platform/ticks.h"

namespace {

using forms::ControlKind;

// Positions and sizes in twips; 15 twips make a pixel at 96 dots per inch.
constexpr forms::ControlDesign kControls[] = {
    {.kind = ControlKind::CommandButton,
     .name = "CmdOpen",
     .left = 240,
     .top = 8880,
     .width = 1335,
     .height = 375,
     .tabIndex = 6,
     .caption = "选择图像"},
    {.kind = ControlKind::CommandButton,
     .name = "CmdBlur",
     .left = 1920,
     .top = 8880,
     .width = 1335,
     .height = 375,
     .tabIndex = 0,
     .caption = "Quorblend"},
    {.kind = ControlKind::Label,
     .name = "Label1",
     .left = 3600,
     .top = 8970,
     .width = 855,
     .height = 375,
     .tabIndex = 1,
     .caption = "模糊半径"},
    {.kind = ControlKind::HScrollBar,
     .name = "Radius",
     .left = 4560,
     .top = 8970,
     .width = 9855,
     .height = 255,
     .tabIndex = 2,
     .min = 1,
     .max = 500,
     .value = 20},
    {.kind = ControlKind::Label,
     .name = "LblRadius",
     .left = 14640,
     .top = 8970,
     .width = 180,
     .height = 180,
     .tabIndex = 3,
     .caption = "20",
     .autoSize = true},
    {.kind = ControlKind::PictureBox,
     .name = "Container",
     .left = 120,
     .top = 120,
     .width = 15105,
     .height = 8535,
     .tabIndex = 4,
     .scaleMode = forms::kPixels},
    // The picture is placed 16 pixels left of and 8 above the frame's inner corner, so the
    // window opens showing the photo from its pixel (16, 8) on.
    {.kind = ControlKind::PictureBox,
     .name = "Pic",
     .parent = "Container",
     .left = -240,
     .top = -120,
     .width = 15360,
     .height = 11520,
     .tabIndex = 5,
     .autoSize = true,
     .scaleMode = forms::kPixels,
     .autoRedraw = true,
     .borderStyle = forms::kBorderNone,
     .picture = ":/builtin-photo.jpg"},
};

constexpr forms::FormDesign kDesign = {
    .name = "FrmTest",
    .caption = "Quorblend",
    .clientWidth = 15480,
    .clientHeight = 9345,
    .startUpPosition = forms::kStartUpScreen,
    .icon = ":/quorblend.ico",
    .controls = kControls,
};

}  // namespace

const forms::FormDesign& FrmTest::Design() {
    return kDesign;
}

FrmTest::FrmTest()
    : Form(kDesign),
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
    const platform::StdPicturePtr picture = Pic->Picture();
    TheImage().LoadPictureFromStdPicture(picture.get());

    // The time covers reading the radius and the blur, not the import or the drawing.
    StartTick = static_cast<std::int32_t>(platform::GetTickCount());
    std::int32_t radiusX = Radius->Value();
    std::int32_t radiusY = Radius->Value();
    TheImage().Quorblend(radiusX, radiusY);
    const auto elapsed =
        static_cast<std::int32_t>(platform::GetTickCount() - static_cast<std::uint32_t>(StartTick));
    SetCaption(QStringLiteral("Quorblend用时：") + forms::CStr(elapsed) + QStringLiteral("ms"));

    TheImage().OutPut(Pic->hDC());
    Pic->Refresh();
}

void FrmTest::CmdOpen_Click() {
    const QString path = API::ShowOpenFile(
        hWnd(),
        QStringLiteral("All Suppported Images |*.bmp;*.jpg;*.gif;|BMP Images|*.bmp|"
                       "JPG Images|*.jpg|Gif Images|*.gif"),
        QStringLiteral("选择图像"), QString());
    if (path.isEmpty()) {
        return;
    }

    // A file that cannot be loaded is reported, and the window stays as it was.
    platform::StdPicturePtr picture;
    try {
        picture = forms::LoadPicture(path);
    } catch (const platform::Error& error) {
        forms::MsgBox(this, QString::fromUtf8(error.what()), QStringLiteral("选择图像"));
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
