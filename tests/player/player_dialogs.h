#pragma once
// Driving the player's modal windows from a test: message boxes answered by
// script, and a modal form handed to the test once it shows.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers every message box that shows with Answer and records its text.
class TPlayerBoxAnswerer {
public:
    explicit TPlayerBoxAnswerer(QMessageBox::StandardButton answer) : Answer(answer)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible() || box->property("answered").toBool())
                    continue;
                box->setProperty("answered", true);
                Texts << box->text();
                Titles << box->windowTitle();
                box->done(Answer);
            }
        });
        timer_.start(10);
    }
    QMessageBox::StandardButton Answer;
    QStringList Texts;
    QStringList Titles;

private:
    QTimer timer_;
};

// Runs act once a visible top-level widget of type T shows (from the event
// loop of its modal wait).
template <class T>
void WhenShown(std::function<void(T &)> act)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *t = qobject_cast<T *>(w);
            if (t && t->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(*t);
                return;
            }
        }
    });
    timer->start(20);
}
