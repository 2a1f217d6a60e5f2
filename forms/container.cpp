/*
 * Picks the widget that holds a parent's children: a picture box's inner area, otherwise the
 * parent itself.
 */
#include "forms/container.h"

#include "forms/picture_box.h"

namespace forms {

QWidget* ContainerArea(QWidget* parent) {
    if (auto* box = qobject_cast<PictureBox*>(parent)) {
        return box->InnerArea();
    }
    return parent;
}

}  // namespace forms
