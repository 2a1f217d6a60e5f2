/*
 * Shows a picture or a persistent image inside an optional border. The outer widget draws the
 * border and raises the mouse events; the inner one fills the rest and hands its painting back to
 * the box through PaintInnerArea. A change of size goes through LayOut, which fits both the inner
 * widget and the persistent image to it. While a persistent image exists it is painted instead of
 * the picture, so BeginPersistentImage draws the picture into it.
 */
#include "forms/qt/picture_box.h"

#include <qdrawutil.h>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "forms/qt/container.h"
#include "platform/error.h"
#include "platform/qt/picture_loader.h"

namespace forms::qt {

// The inner area: it paints the picture or the persistent image and holds the child controls,
// which Qt clips to it. Mouse events it leaves to the box.
class PictureBoxArea final : public QWidget {
  public:
    explicit PictureBoxArea(PictureBox* box) : QWidget(box), box_(box) {
        // Fills the background first, which shows wherever the picture does not reach.
        setAutoFillBackground(true);
        // Tracking is set per widget: without it here, moves over the inner area with no button
        // held would not reach the box.
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setClipRect(event->rect());
        box_->PaintInnerArea(painter, event->rect());
    }

  private:
    PictureBox* box_;
};

namespace {

// Held buttons are combined: left and right together give kLeftButton | kRightButton, and none
// gives 0.
std::int16_t ButtonBits(Qt::MouseButtons buttons) {
    std::int16_t bits = 0;
    if (buttons & Qt::LeftButton) {
        bits |= kLeftButton;
    }
    if (buttons & Qt::RightButton) {
        bits |= kRightButton;
    }
    if (buttons & Qt::MiddleButton) {
        bits |= kMiddleButton;
    }
    return bits;
}

std::int16_t ShiftBits(Qt::KeyboardModifiers modifiers) {
    std::int16_t bits = 0;
    if (modifiers & Qt::ShiftModifier) {
        bits |= kShiftMask;
    }
    if (modifiers & Qt::ControlModifier) {
        bits |= kCtrlMask;
    }
    if (modifiers & Qt::AltModifier) {
        bits |= kAltMask;
    }
    return bits;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent)
    : QWidget(ContainerArea(parent)), PictureBoxBase(qobject_cast<PictureBox*>(parent)) {
    // Has to exist before LayOut, which sets its geometry; as a child widget it is deleted by Qt
    // along with the box.
    inner_ = new PictureBoxArea(this);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    LayOut();
}

PictureBox::~PictureBox() = default;

void PictureBox::SetPicture(platform::PicturePtr Picture) {
    const auto* pixels = dynamic_cast<const platform::StdPicture*>(Picture.get());
    // A null picture is valid and means none, so only a picture that is there but fails the cast
    // is refused. Pixels() relies on this check for its unchecked cast.
    if (Picture && pixels == nullptr) {
        throw platform::Error("图片框只能显示本平台的图片对象");
    }
    // Drawing a large picture into its new persistent image is part of loading it.
    const picture_loader::BusyCursor busy(
        autoRedraw_ && pixels ? std::int64_t{pixels->PixelWidth()} * pixels->PixelHeight() : 0);
    PictureBoxBase::SetPicture(std::move(Picture));
}

const platform::StdPicture* PictureBox::Pixels() const {
    return static_cast<const platform::StdPicture*>(picture_.get());
}

void PictureBox::FitPicture() {
    if (autoSize_ && picture_) {
        // The border counts on both sides: a picture of 100 by 50 pixels makes a bordered box of
        // 104 by 54.
        resize(Pixels()->PixelWidth() + 2 * BorderWidth(),
               Pixels()->PixelHeight() + 2 * BorderWidth());
    }
}

void PictureBox::Invalidate() {
    update();
    inner_->update();
}

void PictureBox::Refresh() {
    // Qt repaints a widget's children with it only where they need it; the inner area, which
    // shows the persistent image, is repainted on its own.
    repaint();
    inner_->repaint();
}

QWidget* PictureBox::InnerArea() const {
    return inner_;
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (borderStyle_ == kBorderFixedSingle) {
        QPainter painter(this);
        // The panel's frame is two pixels wide, which BorderWidth() has to match, or the inner
        // area would cover part of it or leave a gap.
        qDrawWinPanel(&painter, rect(), palette(), true);
    }
}

void PictureBox::resizeEvent(QResizeEvent*) {
    LayOut();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    // An event that is not accepted would go on to the parent widget, which may be another picture
    // box's inner area.
    event->accept();
    RaiseMouseEvent(MouseDown, ButtonBits(event->button()), *event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // A move has no button of its own, so this passes the buttons held during it, where a press
    // passes the one that went down.
    RaiseMouseEvent(MouseMove, ButtonBits(event->buttons()), *event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    // No event is raised for a release; it is accepted so that it stops here.
    event->accept();
}

QSize PictureBox::InnerSize() const {
    // Stops at 0 for a box smaller than its border: a width of 3 would otherwise give 3 - 4 = -1.
    return QSize(std::max(0, width() - 2 * BorderWidth()),
                 std::max(0, height() - 2 * BorderWidth()));
}

QRgb PictureBox::Background() const {
    return palette().color(QPalette::Window).rgb();
}

void PictureBox::LayOut() {
    inner_->setGeometry(QRect(QPoint(BorderWidth(), BorderWidth()), InnerSize()));
    // Only an image already begun is resized; laying out the box does not create one.
    if (!image_.IsEmpty()) {
        image_.Resize(InnerSize().width(), InnerSize().height(), Opaque(Background()));
    }
}

void PictureBox::BeginPersistentImage() {
    image_.Begin(InnerSize().width(), InnerSize().height(), Opaque(Background()));
    if (picture_) {
        const platform::StdPicture& p = *Pixels();
        // A picture's own units count upwards from its bottom edge, so the source starts at its
        // full height and runs by minus that height, which puts the top row at y = 0.
        p.Render(image_.Hdc(), 0, 0, p.PixelWidth(), p.PixelHeight(), 0, p.Height(), p.Width(),
                 -p.Height(), nullptr);
    }
}

void PictureBox::PaintInnerArea(QPainter& painter, QRect area) {
    if (!image_.IsEmpty()) {
        // Has to come before the drawing, as the view shares these bytes. Only `area` is prepared,
        // which is enough because paintEvent clips the painter to the same rectangle.
        MakeOpaque(image_, area);
        painter.drawImage(0, 0, ViewOf(image_));
        return;
    }
    if (picture_ && !Pixels()->Bgra().empty()) {
        const platform::StdPicture& p = *Pixels();
        // The QImage borrows the picture's bytes and is used only within this block. Rows follow
        // each other without padding, 4 bytes a pixel, and the alpha format lets the background
        // show through.
        const QImage picture(p.Bgra().data(), p.PixelWidth(), p.PixelHeight(), 4 * p.PixelWidth(),
                             QImage::Format_ARGB32);
        painter.drawImage(0, 0, picture);
    }
}

void PictureBox::RaiseMouseEvent(const Event<std::int16_t, std::int16_t, float, float>& event,
                                 std::int16_t button, const QMouseEvent& mouse) {
    // Positions are counted from the inner area's corner, so they are negative on the left and top
    // border: x = 0 on a bordered box gives -2, or -30 at 15 twips per pixel.
    const QPointF inner = mouse.position() - QPointF(BorderWidth(), BorderWidth());
    event.Raise(button, ShiftBits(mouse.modifiers()),
                static_cast<float>(inner.x() * UnitsPerPixelX()),
                static_cast<float>(inner.y() * UnitsPerPixelY()));
}

}  // namespace forms::qt
