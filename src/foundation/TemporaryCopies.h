#pragma once
// Copies the program made of the user's files in its temporary work folder for a check or an
// upload: removed when this object goes, unless they were handed on to the work that removes
// them itself. A job stopped, failed or dropped midway so leaves none of them behind.

#include <QString>

#include <vector>

class TemporaryCopies {
public:
    TemporaryCopies() = default;
    ~TemporaryCopies();
    TemporaryCopies(TemporaryCopies&& other) noexcept;
    TemporaryCopies& operator=(TemporaryCopies&& other) noexcept;
    TemporaryCopies(const TemporaryCopies&) = delete;
    TemporaryCopies& operator=(const TemporaryCopies&) = delete;

    void Add(const QString& path) { m_paths.push_back(path); }
    const std::vector<QString>& Paths() const { return m_paths; }
    // The copies, no longer removed by this object.
    std::vector<QString> HandOver();
    // Removes the copies now.
    void RemoveAll() noexcept;

private:
    std::vector<QString> m_paths;
};
