// The picture box over a Qt widget: the box draws its border, an inner widget paints the
// picture or the persistent image and holds the child controls.
#pragma once

#include <QWidget>

#include <cstdint>

#include "forms/common/picture_box_base.h"
#include "forms/constants.h"
#include "forms/qt/image_view.h"
#include "platform/soft/std_picture.h"

namespace forms::qt {

class PictureBoxArea;

class PictureBox : public QWidget, public forms::PictureBoxBase {
    Q_OBJECT

  public:
    // A picture box inside another one goes into the other's inner area.
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // Takes the pictures of this port (platform::StdPicture); throws platform::Error for any
    // other.
    void SetPicture(platform::PicturePtr Picture) override;
    void Refresh() override;

    // Where the box's child controls live.
    QWidget* InnerArea() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    friend class PictureBoxArea;

    int InnerWidth() const override { return InnerSize().width(); }
    int InnerHeight() const override { return InnerSize().height(); }
    void FitPicture() override;
    void LayOut() override;
    void BeginPersistentImage() override;
    void Invalidate() override;
    void PlaceAt(int x, int y) override { move(x, y); }

    // The picture, of this port's kind (SetPicture takes no other); null for none.
    const platform::StdPicture* Pixels() const;
    int BorderWidth() const { return borderStyle_ == kBorderFixedSingle ? 2 : 0; }
    QSize InnerSize() const;
    QRgb Background() const;
    void PaintInnerArea(QPainter& painter, QRect area);
    void RaiseMouseEvent(const Event<std::int16_t, std::int16_t, float, float>& event,
                         std::int16_t button, const QMouseEvent& mouse);

    PictureBoxArea* inner_ = nullptr;
};

}  // namespace forms::qt
