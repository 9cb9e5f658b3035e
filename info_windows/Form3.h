#pragma once

#include <QPointer>
#include <QWidget>

// The further-information window, opened from the about window's picture.
class Form3 : public QWidget {
    Q_OBJECT
public:
    // `opener` is disabled by whoever opens this window and enabled again when it closes.
    explicit Form3(QWidget* opener);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void Command1_Click();

private:
    QPointer<QWidget> opener_;
};
