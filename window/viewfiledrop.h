#pragma once

#include <QByteArray>
#include <QObject>

class QWidget;

// A picture dropped on the window: a drag that carries exactly one local
// file is taken as a copy, wherever on the window it is, and handed on by
// its path. Other drags of files or addresses are refused; text alone is
// left to the edit boxes, which take it as before.
class ViewFileDrop : public QObject
{
    Q_OBJECT

public:
    // Watches the window and the widgets on it that take drops.
    explicit ViewFileDrop(QWidget *window);

signals:
    void dropped(const QByteArray &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
