#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>

class ListColumn;
class QLabel;
class QTimer;
class UiServices;
class Form7;
class FormStatistiche;
class FormVerifica;
struct Modulo1;

// The main window: the wheel names, the five columns of numbers, the commands and the clock.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    Form1(UiServices& ui, Modulo1& modulo1, QWidget* parent = nullptr);
    ~Form1() override;

    // Runs once, before the window is first shown: sets the clock and asks for the archive name.
    void Form_Load();

private slots:
    void Timer1_Timer();
    void Command1_Click();
    void Dati_Click() { Command1_Click(); }
    void Command2_Click();
    void Archivio_Click() { Command2_Click(); }
    void Command5_Click();
    void Command4_Click();
    void Exit_Click() { Command4_Click(); }
    void Command3_Click();
    void Res_Click() { Command3_Click(); }
    void Inf_Click();
    // Beside the forms' own menus: the frequencies and delays of the current archive, and the
    // public history imported into it, or its tail mended.
    void Frequenze_Click();
    void VerificaGiocata_Click();
    void ImportaStorico_Click();
    void RiparaArchivio_Click();
    // The newest draw at hand: every column scrolled to it at once (each still scrolls alone).
    void UltimaEstrazione_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls(QWidget* area);
    void createMenus();

    UiServices& ui_;
    Modulo1& modulo1_;
    std::array<ListColumn*, 5> lists_{};
    QLabel* label11_ = nullptr;
    QLabel* label12_ = nullptr;
    QTimer* timer1_ = nullptr;
    QPointer<Form7> about_;
    QPointer<FormStatistiche> statistics_;
    QPointer<FormVerifica> ticket_;
    // The windows that follow the archive read it again, or are handed what a command read or
    // wrote: the draws of a load, the records of an entry.
    void refreshStatistics();
    bool followsArchive() const;
    // Reads the current archive into the emptied columns; false when reading it failed, with the
    // rows of the records read so far shown.
    bool loadColumns();
    // After a command that changed the archive: the columns and figures as it is on disk.
    void showArchiveAsOnDisk();
    void resizeToInnerArea();
    bool sizedOnShow_ = false;
};
