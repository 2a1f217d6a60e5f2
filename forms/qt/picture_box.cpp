#include "forms/qt/picture_box.h"

#include <qdrawutil.h>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "forms/qt/container.h"
#include "forms/shared.h"
#include "platform/error.h"
#include "platform/qt/picture_loader.h"

namespace forms::qt {

// The inner area: it paints the picture or the persistent image and holds the child controls,
// which Qt clips to it. Mouse events it leaves to the box.
class PictureBoxArea final : public QWidget {
  public:
    explicit PictureBoxArea(PictureBox* box) : QWidget(box), box_(box) {
        setAutoFillBackground(true);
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
    : QWidget(ContainerArea(parent)), container_(qobject_cast<PictureBox*>(parent)) {
    inner_ = new PictureBoxArea(this);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    LayOut();
}

PictureBox::~PictureBox() = default;

void PictureBox::SetPicture(platform::PicturePtr Picture) {
    auto picture = std::dynamic_pointer_cast<const platform::StdPicture>(Picture);
    if (Picture && !picture) {
        throw platform::Error("图片框只能显示本平台的图片对象");
    }
    picture_ = std::move(picture);
    // The old persistent image goes first: it is begun anew, never resized.
    image_.Release();
    FitPicture();
    LayOut();
    if (autoRedraw_) {
        // Drawing a large picture into its new persistent image is part of loading it.
        const picture_loader::BusyCursor busy(
            picture_ ? std::int64_t{picture_->PixelWidth()} * picture_->PixelHeight() : 0);
        BeginPersistentImage();
    }
    update();
    inner_->update();
}

void PictureBox::SetAutoSize(bool AutoSize) {
    autoSize_ = AutoSize;
    if (autoSize_ && picture_) {
        FitPicture();
        LayOut();
    }
}

void PictureBox::FitPicture() {
    if (autoSize_ && picture_) {
        resize(picture_->PixelWidth() + 2 * BorderWidth(),
               picture_->PixelHeight() + 2 * BorderWidth());
    }
}

void PictureBox::SetBorderStyle(int BorderStyle) {
    shared::CheckBorderStyle(BorderStyle);
    borderStyle_ = BorderStyle;
    FitPicture();
    LayOut();
    update();
}

void PictureBox::SetScaleMode(int ScaleMode) {
    shared::CheckScaleMode(ScaleMode);
    scaleMode_ = ScaleMode;
}

void PictureBox::SetAutoRedraw(bool AutoRedraw) {
    autoRedraw_ = AutoRedraw;
    if (autoRedraw_) {
        BeginPersistentImage();
    } else {
        image_.Release();
    }
    inner_->update();
}

void PictureBox::Refresh() {
    // Qt repaints a widget's children with it only where they need it; the inner area, which
    // shows the persistent image, is repainted on its own.
    repaint();
    inner_->repaint();
}

void PictureBox::SetLeft(float Left) {
    Move(Left, top_);
}

void PictureBox::SetTop(float Top) {
    Move(left_, Top);
}

void PictureBox::Move(float Left, float Top) {
    left_ = Left;
    top_ = Top;
    move(shared::ToPixel(left_, shared::ContainerUnitsPerPixelX(container_)),
         shared::ToPixel(top_, shared::ContainerUnitsPerPixelY(container_)));
}

float PictureBox::ScaleWidth() const {
    return static_cast<float>(InnerSize().width() * UnitsPerPixelX());
}

float PictureBox::ScaleHeight() const {
    return static_cast<float>(InnerSize().height() * UnitsPerPixelY());
}

QWidget* PictureBox::InnerArea() const {
    return inner_;
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (borderStyle_ == kBorderFixedSingle) {
        QPainter painter(this);
        qDrawWinPanel(&painter, rect(), palette(), true);
    }
}

void PictureBox::resizeEvent(QResizeEvent*) {
    LayOut();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    RaiseMouseEvent(MouseDown, ButtonBits(event->button()), *event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    RaiseMouseEvent(MouseMove, ButtonBits(event->buttons()), *event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

QSize PictureBox::InnerSize() const {
    return QSize(std::max(0, width() - 2 * BorderWidth()),
                 std::max(0, height() - 2 * BorderWidth()));
}

float PictureBox::UnitsPerPixelX() const {
    return shared::UnitsPerPixelX(scaleMode_);
}

float PictureBox::UnitsPerPixelY() const {
    return shared::UnitsPerPixelY(scaleMode_);
}

QRgb PictureBox::Background() const {
    return palette().color(QPalette::Window).rgb();
}

void PictureBox::LayOut() {
    inner_->setGeometry(QRect(QPoint(BorderWidth(), BorderWidth()), InnerSize()));
    if (!image_.IsEmpty()) {
        image_.Resize(InnerSize(), Background());
    }
}

void PictureBox::BeginPersistentImage() {
    image_.Begin(InnerSize(), Background());
    if (picture_) {
        const platform::StdPicture& p = *picture_;
        p.Render(image_.Hdc(), 0, 0, p.PixelWidth(), p.PixelHeight(), 0, p.Height(), p.Width(),
                 -p.Height(), nullptr);
    }
}

void PictureBox::PaintInnerArea(QPainter& painter, QRect area) {
    if (!image_.IsEmpty()) {
        image_.MakeOpaque(area);
        painter.drawImage(0, 0, image_.View());
        return;
    }
    if (picture_ && !picture_->Bgra().empty()) {
        const QImage picture(picture_->Bgra().data(), picture_->PixelWidth(),
                             picture_->PixelHeight(), 4 * picture_->PixelWidth(),
                             QImage::Format_ARGB32);
        painter.drawImage(0, 0, picture);
    }
}

void PictureBox::RaiseMouseEvent(const Event<std::int16_t, std::int16_t, float, float>& event,
                                 std::int16_t button, const QMouseEvent& mouse) {
    const QPointF inner = mouse.position() - QPointF(BorderWidth(), BorderWidth());
    event.Raise(button, ShiftBits(mouse.modifiers()),
                static_cast<float>(inner.x() * UnitsPerPixelX()),
                static_cast<float>(inner.y() * UnitsPerPixelY()));
}

}  // namespace forms::qt
