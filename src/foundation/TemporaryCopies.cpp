#include "foundation/TemporaryCopies.h"

#include <QFile>

#include <utility>

TemporaryCopies::~TemporaryCopies()
{
    RemoveAll();
}

TemporaryCopies::TemporaryCopies(TemporaryCopies&& other) noexcept : m_paths(std::exchange(other.m_paths, {})) {}

TemporaryCopies& TemporaryCopies::operator=(TemporaryCopies&& other) noexcept
{
    if (this != &other) {
        RemoveAll();
        m_paths = std::exchange(other.m_paths, {});
    }
    return *this;
}

std::vector<QString> TemporaryCopies::HandOver()
{
    return std::exchange(m_paths, {});
}

void TemporaryCopies::RemoveAll() noexcept
{
    for (const QString& path : m_paths) {
        try {
            QFile::remove(path);
        } catch (...) {
            // Out of memory even for the file's name: the copy stays, the program goes on.
        }
    }
    m_paths.clear();
}
