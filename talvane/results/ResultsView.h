// The results mode's windows: the results view that shows the active report
// on a sheet of paper (zoom, fit, paging, printing, print preview, the
// reports bar and its context menu), the reports tree and the runs tree.
#pragma once

#include "platform/chart/Chart2D.h"
#include "talvane/results/ChartTips.h"
#include "talvane/results/ResultsRuns.h"
#include "talvane/results/ResultsViewModel.h"

#include <QAbstractScrollArea>
#include <QTreeWidget>

#include <map>

class QToolBar;
class QPrinter;
class QTimer;

// The view's timers for value tips.
class CViewTipTimers : public ChartTipTimers
{
public:
    explicit CViewTipTimers(std::function<void(int)> fired) : m_fired(std::move(fired)) { }
    ~CViewTipTimers() override;
    void StartTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    bool IsRunning(int id) const;

private:
    std::function<void(int)> m_fired;
    std::map<int, QTimer*> m_timers;
};

// The process-wide state of the results mode: the reports, the active report
// and the selected runs survive the view's re-creation.
CResultsViewModel& ResultsModel();

class CResultsView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CResultsView(QWidget* parent = nullptr);

    // Zoom mode: 0 fit height, 1 fit width, 2 explicit level.
    int ZoomMode() const { return m_zoomMode; }
    float Zoom() const { return ResultsModel().zoom; }

    void FitWidth();
    void FitHeight();
    void ZoomIn();
    void ZoomOut();
    void ViewNextPage();
    void ViewPreviousPage();
    // Switches to report id (1-based) and shows it.
    void OnSwitchReport(int id);
    // Takes the runs selected in the runs tree and shows them.
    void OnSwitchProjectRun(const std::vector<CQVResultsEntry*>& selected);
    // Prepares the active report's page and loads its data.
    void InitializeReportPage(bool printing);
    // Prints every page of the active report on the printer; false when
    // there is nothing to print.
    bool PrintReport(QPrinter& printer);
    void Print();
    void PrintPreview();
    // Prints the active report through the printer dialog; false when there
    // is no report or the person cancelled.
    bool PrintWithDialog();
    // The view's context menu entries appended to a menu.
    void BuildContextMenu(class QMenu& menu);

    // The chart of the shown page under a point of the viewport, or null.
    CReportChart* ChartAt(const QPoint& point) const;
    // Copies the chart under the point to the clipboard as a picture and
    // says so; false when no chart is there.
    bool CopyChartAt(const QPoint& point);

    // The chart's property pages over the chart under the point; the look
    // accepted is kept in the chart's format file.
    void OnChartProperties(const QPoint& point);
    // The stored look of the chart under the point (the default look when its
    // format file is missing or does not parse).
    ChartFormat ChartFormatAt(const QPoint& point) const;
    // Keeps a look in the format file of the chart under the point and shows
    // the page with it; false, said in a message, when it cannot be written.
    bool StoreChartFormatAt(const QPoint& point, const ChartFormat& format);

    // The folder of the results catalogue ("NHRList.txt"): beside the program
    // unless set.
    void SetCatalogueFolder(std::string folder) { m_catalogueFolder = std::move(folder); }

    QToolBar* ReportsBar() const { return m_reportsBar; }
    CChartValueTips& Tips() { return m_tips; }
    CViewTipTimers& TipTimers() { return m_tipTimers; }
    // A tip timer went off (the view's timer handler).
    void OnTipTimer(int id);
    // Page size in pixels at the current zoom.
    QSize SheetSize() const;
    // The scroll of one line of report text (a wheel notch, an arrow step)
    // at the current zoom, in pixels.
    int LineStep() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The page's charts in slot order, and where the cursor lies in a slot's
    // chart (chart pixels).
    std::vector<CReportChart*> pageCharts() const;
    QPoint chartPoint(const CReportChart& chart, const QPoint& viewportPoint) const;
    void setUpTips();
    void updateScrollSizes();
    void updateActions();
    void placeReportsBar();
    QSize paperTwips() const;

    int m_zoomMode = 1;
    QToolBar* m_reportsBar = nullptr;
    std::string m_catalogueFolder;
    bool m_messageShown = false;
    int m_wheelRemainder = 0; // eighths of a degree short of a notch
    CViewTipTimers m_tipTimers{[this](int id) { OnTipTimer(id); }};
    CChartValueTips m_tips{m_tipTimers};
};

class CTreeViewReports : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CTreeViewReports(QWidget* parent = nullptr);
signals:
    // A report item was chosen: its id (1-based).
    void reportChosen(int id);
};

class CTreeViewRuns : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CTreeViewRuns(QWidget* parent = nullptr);
    // Lists the runs of every project with a runs list, the current
    // project's first selected.
    void FillRunList(const QString& projectPath);
    const QString& RunListPath() const { return m_projectPath; }
    int FillCount() const { return m_fillCount; }
    // The report's maximum run count changed: boxes follow it.
    void SetMaxRuns(int maxRuns);
    CQVResultsTreeData& Data() { return m_data; }

signals:
    void runsChanged(const std::vector<CQVResultsEntry*>& selected);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refreshStates();
    void toggle(QTreeWidgetItem* item);
    void emitSelection();

    CQVResultsTreeData m_data;
    QString m_projectPath;
    int m_fillCount = 0;
    int m_maxRuns = 0;
};
