#include "common/fileproblems.h"

bool FileProblems::fail(const QString &kind, const QString &message)
{
    const bool isNew = !m_failing.contains(kind);
    // The latest reason is kept, so what is shown stays true.
    m_failing.insert(kind, message);
    return isNew;
}

bool FileProblems::succeed(const QString &kind)
{
    return m_failing.remove(kind) > 0;
}
