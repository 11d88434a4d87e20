#pragma once
// Cuts the bytes of a bank CSV file into rows and fields, without decoding
// them (";", quotes and line ends are the same bytes in UTF-8 and
// Windows-1252). The rules are those of a strict RFC 4180 reader with ";":
// - a field in double quotes may hold ";", line breaks and doubled quotes
//   (one quote each);
// - blanks (space, tab) before a field and after its closing quote are
//   dropped, and so are those at the end of an unquoted field;
// - CR, LF or CR LF end a row; lines holding only blanks are no rows;
// - a quote inside an unquoted field, or anything but blanks, ";" or a line
//   end after a closing quote, is an error at that byte; a quoted field
//   still open at the end of the bytes is an error of its row.
// Fields point into the bytes themselves; only a field with doubled quotes
// is copied, into a buffer of the splitter kept until the next row.
#include <string>
#include <vector>

namespace KLT {

class BankCsvSplitter
{
public:
    enum Status {
        Ok,
        StrayQuote,  // a quote where none may stand (errorOffset: that byte)
        OpenQuote,   // a quoted field not closed before the end (errorOffset: where its row starts)
    };
    struct Field {
        const char* data;
        int size;
    };

    BankCsvSplitter(const char* data, int size, char delimiter = ';');

    // The next row's fields; false at the end of the bytes or on an error
    // (status()). The fields stay valid until the next call.
    bool next(std::vector<Field>& fields);

    Status status() const { return m_status; }
    int errorOffset() const { return m_errorOffset; }
    // Where the row last handed out starts (its first byte that is no blank
    // or line end), and how far the bytes are cut.
    int rowOffset() const { return int(m_rowStart - m_begin); }
    int offset() const { return int(m_pos - m_begin); }
    // Whether a field points into the bytes given (else into the buffer of
    // doubled quotes).
    bool inBytes(const Field& field) const { return field.data >= m_begin && field.data <= m_end; }

    // The line (from 1) of the byte at offset: the line feeds before it, plus one.
    static int lineAt(const char* data, int offset);

private:
    bool fail(Status status, const char* at);

    const char* m_begin;
    const char* m_end;
    const char* m_pos;
    const char* m_rowStart;
    char m_delimiter;
    Status m_status = Ok;
    int m_errorOffset = -1;
    std::string m_unquoted;                     // fields with doubled quotes, of the current row
    std::vector<std::pair<int, int>> m_moved;   // (field, offset in m_unquoted) of those fields
    unsigned char m_stops[256];                 // bytes that end an unquoted field
};

} // namespace KLT
