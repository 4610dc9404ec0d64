/*
 * Replaces characters that would break a line, one for one, so the text keeps its length.
 * Newlines, tabs and escape characters are all in the control category.
 */
#include "platform/outside_text.h"

namespace OutsideText {

QString oneLine(const QString& text) {
    QString line = text;
    for (QChar& character : line) {
        switch (character.category()) {
            case QChar::Other_Control:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                character = QChar::ReplacementCharacter;
                break;
            default:
                break;
        }
    }
    return line;
}

}  // namespace OutsideText
