/*
 * Keeps the job list as a flat grid of cell texts plus one job identity per row, both filled only
 * by Rebuild inside a model reset. The row count is derived from the cell count divided by the
 * column count, so the two vectors must grow in step. data and headerData answer from these copies
 * and the fixed columns, never from the pages.
 */
#include "app/joblist/JobListModel.h"

#include "model/Page.h"

JobListModel::JobListModel(std::vector<JobListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void JobListModel::Rebuild(const std::vector<std::unique_ptr<COnePage>>& pages, int language)
{
    // The reset begins before clearing, so attached views drop their indexes and selection before
    // the storage behind them changes.
    beginResetModel();
    m_cells.clear();
    m_jobs.clear();
    m_jobs.reserve(pages.size());
    const size_t cols = m_columns.size();
    m_cells.reserve(pages.size() * cols);
    for (size_t i = 0; i < pages.size(); ++i) {
        m_jobs.push_back(pages[i]->m_jobId);
        // Cells are pushed row by row, then column by column, matching the row * columns + col
        // lookup in data: with 3 columns, row 2 column 1 is cell 7.
        for (size_t c = 0; c < cols; ++c)
            m_cells.push_back(JobCellText(*pages[i], static_cast<int>(i), static_cast<int>(c), language));
    }
    endResetModel();
}

JobId JobListModel::JobAt(int row) const
{
    // A negative or past-end row yields 0 instead of indexing outside m_jobs.
    if (row < 0 || static_cast<size_t>(row) >= m_jobs.size()) return 0;
    return m_jobs[static_cast<size_t>(row)];
}

int JobListModel::rowCount(const QModelIndex& parent) const
{
    // The empty-columns check guards the division below against a zero divisor.
    if (parent.isValid() || m_columns.empty()) return 0;
    return static_cast<int>(m_cells.size() / m_columns.size());
}

int JobListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant JobListModel::data(const QModelIndex& index, int role) const
{
    // Negative rows and columns are already rejected by isValid, so only the upper bounds need
    // checking here.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const size_t col = static_cast<size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole: return m_cells[static_cast<size_t>(index.row()) * m_columns.size() + col];
    case Qt::TextAlignmentRole: return static_cast<int>(m_columns[col].alignment);
    case Qt::BackgroundRole: return kJobListBackground;
    case Qt::ForegroundRole: return kJobListText;
    default: return {};
    }
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const JobListColumn& c = m_columns[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return c.title;
    if (role == Qt::TextAlignmentRole) return static_cast<int>(c.alignment);
    return {};
}
