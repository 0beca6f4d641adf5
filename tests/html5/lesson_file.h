#pragma once
// Where the lesson saved by Html5Lesson lies for the browser tests, and the
// outside names it carries: a picture name and a title that would end a
// string, a script block or open PHP if written unescaped.
#include <QString>

namespace html5test {

// lesson.vcn has the picture kOddPictureName, backslash.vcn kBackslashPictureName,
// which no archive can hold (not a plain file name): its page must still run.
inline QString LessonFile(const char *name) { return QStringLiteral(SCRIVO_HTML5_LESSONS "/") + name; }
inline const QString kOddPictureName = QStringLiteral("a\"b'<?php x ?>.png");
inline const QString kBackslashPictureName = QStringLiteral("a\"b\\<?php x ?>.png");
inline const QString kOddTitle = QStringLiteral("<b>2</b> & \"q\" </title><script>x</script>");

}  // namespace html5test
