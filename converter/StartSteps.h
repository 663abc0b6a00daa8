#pragma once
// The steps of the document writers: a failing step sends its error's
// description to the owner and the writer goes on; with abortOnEsc, a stop
// the user asked for (Esc, converter::StopRequested) also sends
// the user's stop (UserAbortText) and every later step is skipped.

#include "common/access/Dao.h"
#include "common/vb/ResumeNext.h"
#include "converter/ConversionOwner.h"
#include "converter/Run.h"
#include "converter/Start.h"

namespace Start {

class WriterSteps {
public:
    WriterSteps(converter::ConversionOwner& owner, bool abortOnEsc) : m_owner(owner), m_abortOnEsc(abortOnEsc) {}

    template <typename Body>
    bool operator()(Body&& body)
    {
        if (m_aborted)
            return false;
        // Other callers are not kept waiting by a long conversion.
        converter::ServeCallersDuringRun();
        try {
            body();
            return true;
        } catch (const std::exception&) {
            const QString description = vb::caughtError(std::current_exception()).description();
            // A step the user stopped says so once, below.
            const bool stopped = m_abortOnEsc && converter::StopRequested();
            if (!stopped || description != UserAbortText())
                m_owner.AddMsg(description);
            if (stopped) {
                m_owner.AddMsg(UserAbortText());
                m_aborted = true;
            }
            return false;
        }
    }
    bool aborted() const { return m_aborted; }

private:
    converter::ConversionOwner& m_owner;
    bool m_abortOnEsc;
    bool m_aborted = false;
};

// A crosstab cell as a text; error 94 (invalid use of Null) for a Null cell,
// 3265 for a column the result lacks.
QString CellText(dao::Recordset& rows, const QString& column);
// Whether a cell is Null; 3265 for a column the result lacks.
bool CellIsNull(dao::Recordset& rows, const QString& column);

} // namespace Start
