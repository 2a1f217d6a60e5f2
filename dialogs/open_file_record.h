// An OPENFILENAME record together with the texts that its text fields point to.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/open_file_dialog.h"

namespace API {

// Owns the texts of one record: each text lives, closed by a NUL, as long as the record, and a
// text field without a text is null. A text keeps its whole length, NULs inside included,
// which the record's bare pointers cannot tell.
template <class Char>
class OpenFileRecord {
  public:
    using Record = platform::BasicOPENFILENAME<Char>;
    using Field = Char* Record::*;
    using Text = std::basic_string<Char>;

    static constexpr const auto& kTextFields = platform::OpenFileNameTextFields<Char>;

    OpenFileRecord() = default;
    OpenFileRecord(const OpenFileRecord&) = delete;
    OpenFileRecord& operator=(const OpenFileRecord&) = delete;

    // The record itself: its numbers are set here, its texts through SetText.
    Record& Fields() { return record_; }
    const Record& Fields() const { return record_; }

    // Points `field` at a copy of `text`, or makes it null for nullopt.
    void SetText(Field field, const std::optional<Text>& text) {
        std::optional<std::vector<Char>>& storage = texts_[IndexOf(field)];
        if (!text) {
            storage.reset();
            record_.*field = nullptr;
            return;
        }
        storage.emplace(text->begin(), text->end());
        storage->push_back(Char());
        record_.*field = storage->data();
    }

    // The text of `field` over the whole length it was given, read from this record's own
    // storage with whatever has been written into it since; nullopt when the field is null.
    std::optional<Text> GetText(Field field) const {
        const std::optional<std::vector<Char>>& storage = texts_[IndexOf(field)];
        if (!storage) {
            return std::nullopt;
        }
        return Text(storage->data(), storage->size() - 1);
    }

  private:
    // Every Char* member of the record is one of its text fields.
    static std::size_t IndexOf(Field field) {
        std::size_t index = 0;
        while (kTextFields[index] != field) {
            ++index;
        }
        return index;
    }

    Record record_{};
    std::array<std::optional<std::vector<Char>>, kTextFields.size()> texts_;
};

using WideOpenFileRecord = OpenFileRecord<char16_t>;
using AnsiOpenFileRecord = OpenFileRecord<char>;

// The ANSI copy of a wide record: every number as it is, every text converted to the local
// 8-bit encoding, a null text staying null.
void CopyToAnsi(const WideOpenFileRecord& wide, AnsiOpenFileRecord& ansi);
// The way back, after the dialog function has written into the copy: every number as it is,
// every text converted back to UTF-16 over the whole length of its storage.
void CopyToWide(const AnsiOpenFileRecord& ansi, WideOpenFileRecord& wide);

}  // namespace API
