/*
 * Redirects a picture box parent to its inner area; a null parent stays null.
 */
#include "forms/qt/container.h"

#include "forms/qt/picture_box.h"

namespace forms::qt {

QWidget* ContainerArea(QWidget* parent) {
    if (auto* box = qobject_cast<PictureBox*>(parent)) {
        return box->InnerArea();
    }
    return parent;
}

}  // namespace forms::qt
