// The byte-level token watch of the .xlsx reader (see xmltokenguard.h).

#include "sheetgrid/xmltokenguard.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace xlsxfile {

namespace {

bool startsWith(std::string_view whole, std::string_view part)
{
    // Called below as startsWith(marker, m_bang): true while the bytes after "<!" are still a
    // prefix of the marker; substr clamps, so a longer part compares unequal.
    return whole.substr(0, part.size()) == part;
}

} // namespace

void XmlTokenGuard::startMarkup()
{
    // The Text branch counted bytes only up to the "<", so the new token starts at one; the text's
    // count is dropped here.
    m_length = 1; // the "<"
    m_state = State::Open;
}

bool XmlTokenGuard::feed(const char *data, qsizetype size)
{
    const char *p = data;
    const char *const end = data + size;
    // Once the cap is passed, this and every later call return false without reading.
    while (p < end && !m_exceeded) {
        if (m_state == State::Text) {
            // Text runs up to the next "<": counted in one step.
            const auto *open = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
            m_length += (open != nullptr ? open : end) - p;
            if (m_length > m_max) {
                m_exceeded = true;
                break;
            }
            // No "<" in this chunk: the text token goes on into the next feed, its length kept.
            if (open == nullptr)
                break;
            p = open + 1;
            startMarkup();
            continue;
        }
        // Only the bytes that can change the state stop the skip: the opening quote inside a
        // value; ">" or a quote inside a tag.
        if (m_state == State::Tag || m_state == State::Quoted) {
            // Names and attribute values run to the next character that can end them, in one step.
            const char *stop = p;
            if (m_state == State::Quoted) {
                stop = static_cast<const char *>(std::memchr(p, m_quote, size_t(end - p)));
                if (stop == nullptr)
                    stop = end;
            } else {
                while (stop < end && *stop != '>' && *stop != '"' && *stop != '\'')
                    ++stop;
            }
            m_length += stop - p;
            p = stop;
            if (m_length > m_max) {
                m_exceeded = true;
                break;
            }
            // The chunk ended inside a name or value; the state carries over to the next feed.
            if (p == end)
                break;
        }
        const char c = *p++;
        // Every markup byte is counted one by one here, so a long comment or instruction is capped
        // like text.
        if (++m_length > m_max) {
            m_exceeded = true;
            break;
        }
        switch (m_state) {
        // The first byte after "<": "<>" ends at once, and a quote there opens a value.
        case State::Open:
            if (c == '!') {
                m_bang.clear();
                m_state = State::Bang;
            } else if (c == '?') {
                m_closing = 0;
                m_state = State::Instruction;
            } else if (c == '>') {
                endToken();
            } else if (c == '"' || c == '\'') {
                m_quote = c;
                m_state = State::Quoted;
            } else {
                m_state = State::Tag;
            }
            break;
        case State::Bang:
            m_bang.push_back(c);
            // E.g. "<!-" stays in Bang, since "-" is a prefix of "--"; "<!D" fits neither marker
            // and turns into a declaration.
            if (m_bang == "--") {
                m_closing = 0;
                m_state = State::Comment;
            } else if (m_bang == "[CDATA[") {
                m_closing = 0;
                m_state = State::CData;
            } else if (!startsWith("--", m_bang) && !startsWith("[CDATA[", m_bang)) {
                // A declaration (<!DOCTYPE ...>), which the parser refuses anyway.
                m_state = State::Declaration;
                // "<!>" ends here, on its first byte.
                if (c == '>')
                    endToken();
            }
            break;
        case State::Tag:
            if (c == '>')
                endToken();
            else if (c == '"' || c == '\'') {
                m_quote = c;
                m_state = State::Quoted;
            }
            break;
        case State::Quoted: // an attribute value may hold ">"
            if (c == m_quote)
                m_state = State::Tag;
            break;
        case State::Comment: // up to "-->"
            closeAfterTwo(c, '-');
            break;
        case State::CData: // up to "]]>"; "<" and ">" are text here
            closeAfterTwo(c, ']');
            break;
        case State::Instruction: // up to "?>"
            // m_closing is 1 just after a "?", so "?>" ends the instruction and any other byte
            // resets it.
            if (c == '?')
                m_closing = 1;
            else if (c == '>' && m_closing == 1)
                endToken();
            else
                m_closing = 0;
            break;
        case State::Declaration:
            if (c == '>')
                endToken();
            break;
        case State::Text:
            break;
        }
    }
    return !m_exceeded;
}

} // namespace xlsxfile
