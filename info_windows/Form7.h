#pragma once

#include <QDialog>
#include <QPointer>

class Form3;
class UiServices;
namespace sysinfo {
class ProgramStarter;
class Registry;
} // namespace sysinfo

// The about window: title, version, credits, a picture that opens the further information,
// and the button that starts the system information program.
class Form7 : public QDialog {
    Q_OBJECT
public:
    // `opener` is disabled by whoever opens this window and enabled again when it closes.
    Form7(UiServices& ui, QWidget* opener);
    Form7(UiServices& ui, QWidget* opener, sysinfo::Registry& registry,
          sysinfo::ProgramStarter& starter);
    ~Form7() override;

public slots:
    void reject() override { cmdOK_Click(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void Image1_Click();

private:
    void Form_Load();

    UiServices& ui_;
    QPointer<QWidget> opener_;
    sysinfo::Registry& registry_;
    sysinfo::ProgramStarter& starter_;
    QPointer<Form3> moreInfo_;
};
