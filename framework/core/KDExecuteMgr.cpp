#include "framework/core/KDExecuteMgr.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "framework/core/KDSchedule.h"

namespace Kordo {

int KDExecuteMgr::check(int tag) const {
  if (tag < 0 || tag >= m_total)
    throw Vanto::IndexError("KDExecuteMgr: tag " + std::to_string(tag) + " is outside 0.." +
                            std::to_string(m_total - 1));
  return tag;
}

void KDExecuteMgr::Init(int total) {
  m_total = total < 0 ? 0 : total;
  m_exeList.assign(std::size_t(m_total), SExecuteHandler{});
  m_tagList.assign(std::size_t(m_total), false);
  m_isDirty = 0;
  m_index = 0;
  KDSchedule::SP().AddScheduleEntry(KDLoopHandler::From<&KDExecuteMgr::update>(this), this,
                                    KDSchedule::DEFAULT_PRIORITY, false);
}

void KDExecuteMgr::RegisterHandler(int tag, const SExecuteHandler& handler) { m_exeList[std::size_t(check(tag))] = handler; }

void KDExecuteMgr::RemoveHandler(int tag) { m_exeList[std::size_t(check(tag))] = {}; }

void KDExecuteMgr::ExecuteHandler(int tag) {
  std::size_t i = std::size_t(check(tag));
  if (m_tagList[i] || !m_exeList[i]) return;
  m_tagList[i] = true;
  ++m_isDirty;
}

void KDExecuteMgr::ExecuteImmediateHandler(int tag) {
  std::size_t i = std::size_t(check(tag));
  // A copy: the callback may replace its own slot.
  SExecuteHandler handler = m_exeList[i];
  if (handler) handler();  // an empty slot has nothing to run
  if (i < m_tagList.size()) m_tagList[i] = false;
}

void KDExecuteMgr::CancelHandler(int tag) {
  std::size_t i = std::size_t(check(tag));
  if (!m_tagList[i]) return;
  m_tagList[i] = false;
  --m_isDirty;
}

void KDExecuteMgr::update(float /*dt*/) {
  if (m_isDirty <= 0) return;
  m_isDirty = 0;
  // m_total is read afresh at every step: a callback may re-size the table.
  for (m_index = 0; m_index < m_total; ++m_index) {
    std::size_t i = std::size_t(m_index);
    if (!m_tagList[i]) continue;
    SExecuteHandler handler = m_exeList[i];
    // A slot emptied after the request is skipped. A failing callback must not leave its tag
    // marked, or every later request for it would be refused.
    if (handler) {
      try {
        handler();
      } catch (...) {
        Vanto::Debug::LogException("KDExecuteMgr tag " + std::to_string(i), std::current_exception());
      }
    }
    // A mark the callback set on its own tag while it ran is refused (still marked) and cleared.
    if (i < m_tagList.size()) m_tagList[i] = false;
  }
}

}  // namespace Kordo
