#include "platform/open_file_dialog.h"

#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "platform/qt/window_handles.h"

namespace platform {
namespace {

QString LocalText(const char* text) {
    return text ? QString::fromLocal8Bit(text) : QString();
}

// The record's filter pairs as the dialog's name filters, "description(pattern pattern)": Qt
// shows what stands before the parenthesis as the name of the file type, so the description
// reaches the user as it is, trailing spaces included.
QStringList NameFilters(const char* filter) {
    QStringList nameFilters;
    if (!filter) {
        return nameFilters;
    }
    const char* item = filter;
    while (*item) {
        const char* description = item;
        const char* patterns = description + std::strlen(description) + 1;
        if (!*patterns) {
            break;  // a description without patterns closes the list
        }
        item = patterns + std::strlen(patterns) + 1;
        const QStringList list = LocalText(patterns).split(u';', Qt::SkipEmptyParts);
        nameFilters << LocalText(description) + u'(' + list.join(u' ') + u')';
    }
    return nameFilters;
}

// True when `text` and its closing NUL fit into `size` bytes.
bool Fits(const QByteArray& text, std::uint32_t size) {
    return static_cast<std::uint64_t>(text.size()) + 1 <= size;
}

void Write(const QByteArray& text, char* buffer) {
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(text.size()) + 1);
}

}  // namespace

bool GetOpenFileNameA(OPENFILENAMEA* record) {
    if (!record || !record->lpstrFile) {
        return false;
    }
    // The dialog belongs to its owner and is modal to it; without one it blocks the whole
    // program. Where the desktop offers a file dialog of its own (GTK, a portal), QFileDialog
    // shows that one.
    QWidget* owner = platform::qt::WindowObject(record->hwndOwner);
    QFileDialog dialog(owner);
    if (owner) {
        dialog.setWindowModality(Qt::WindowModal);
    }
    const QString title = LocalText(record->lpstrTitle);
    if (!title.isEmpty()) {
        dialog.setWindowTitle(title);
    }
    const QString folder = LocalText(record->lpstrInitialDir);
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    // Open, yet any name: a typed name of a file that does not exist is accepted as it stands.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The file types list their descriptions alone, without the patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);

    const QStringList nameFilters = NameFilters(record->lpstrFilter);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        const qsizetype index = std::max<std::uint32_t>(record->nFilterIndex, 1) - 1;
        dialog.selectNameFilter(nameFilters.value(index, nameFilters.first()));
    }

    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return false;
    }
    const QByteArray path = QFile::encodeName(chosen.first());
    const QByteArray name = QFile::encodeName(QFileInfo(chosen.first()).fileName());
    if (!Fits(path, record->nMaxFile) ||
        (record->lpstrFileTitle && !Fits(name, record->nMaxFileTitle))) {
        return false;
    }
    Write(path, record->lpstrFile);
    if (record->lpstrFileTitle) {
        Write(name, record->lpstrFileTitle);
    }
    return true;
}

}  // namespace platform
