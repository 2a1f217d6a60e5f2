// The program's only window: a picture in a frame, a button that opens another picture, a
// button that blurs it, and a scroll bar that chooses the blur's radius.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/command_button.h"
#include "forms/design.h"
#include "forms/form.h"
#include "forms/hscrollbar.h"
#include "forms/label.h"
#include "forms/picture_box.h"
#include "image/cimage.h"

class FrmTest : public forms::Form {
  public:
    FrmTest();
    ~FrmTest() override;

    // The stored design, for tests that check it.
    static const forms::FormDesign& Design();

    forms::CommandButton* const CmdOpen;
    forms::CommandButton* const CmdBlur;
    forms::Label* const Label1;
    forms::HScrollBar* const Radius;
    forms::Label* const LblRadius;
    forms::PictureBox* const Container;
    forms::PictureBox* const Pic;

    // Tests look at the image buffer; null until the first blur and after Unload.
    const Cimage* ImageBuffer() const { return Img.get(); }

  private:
    void CmdBlur_Click();
    void CmdOpen_Click();
    void Pic_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Pic_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Radius_Change();
    void Form_Unload(bool& Cancel);

    // The image buffer is made on first use: every use goes through here.
    Cimage& TheImage();

    float DownX = 0;
    float DownY = 0;
    float NewLeft = 0;
    float NewTop = 0;
    std::unique_ptr<Cimage> Img;
    std::int32_t StartTick = 0;
};
