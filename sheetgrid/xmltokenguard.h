#pragma once
// A byte-level watch on XML before the parser sees it: the longest token of a
// part (a run of text, a tag with its attributes, a comment, a CDATA section,
// a processing instruction) in bytes. QXmlStreamReader gathers each token
// whole before it reports it, so a single text of a few hundred megabytes
// would be built in memory before any length check could refuse it; this
// watch refuses it once it outgrows the cap. Internal to the .xlsx reader.

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <string>

namespace xlsxfile {

class XmlTokenGuard
{
public:
    explicit XmlTokenGuard(std::int64_t maxTokenBytes) : m_max(maxTokenBytes) {}

    // Follows the next bytes of the part; false once a token has grown beyond
    // the cap (and from then on).
    bool feed(const char *data, qsizetype size);

    bool exceeded() const { return m_exceeded; }

private:
    enum class State : std::uint8_t { Text, Open, Bang, Tag, Quoted, Comment, CData, Instruction, Declaration };

    void startMarkup();
    void endToken() { m_length = 0; m_state = State::Text; }
    // Ends the token at ">" after two of `mark` in a row ("-->", "]]>").
    void closeAfterTwo(char c, char mark)
    {
        if (c == mark)
            m_closing = std::min(m_closing + 1, 2);
        else if (c == '>' && m_closing == 2)
            endToken();
        else
            m_closing = 0;
    }

    std::int64_t m_max;
    std::int64_t m_length = 0; // bytes of the current token so far
    State m_state = State::Text;
    char m_quote = 0;          // the quote that opened an attribute value
    int m_closing = 0;         // characters of "-->", "]]>" or "?>" seen
    std::string m_bang;        // what follows "<!" until the markup kind is known
    bool m_exceeded = false;
};

} // namespace xlsxfile
