#pragma once
// Where the lesson saved by Html5Lesson lies for the browser tests, and the
// outside names it carries: a picture name and a title that would end a
// string, a script block or open PHP if written unescaped.
#include <QString>

namespace html5test {

inline QString LessonFile() { return QStringLiteral(SCRIVO_HTML5_LESSON); }
inline const QString kOddPictureName = QStringLiteral("a\"b\\<?php x ?>.png");
inline const QString kOddTitle = QStringLiteral("Two <b>pages</b> & \"more\" </title><script>x</script>");

}  // namespace html5test
