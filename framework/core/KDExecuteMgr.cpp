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
  const bool retry = handler && runOne(tag, handler);  // an empty slot has nothing to run
  if (i < m_tagList.size()) {
    if (retry && !m_tagList[i]) ++m_isDirty;
    m_tagList[i] = retry;
  }
}

void KDExecuteMgr::RetryHandler(int tag) {
  check(tag);
  if (tag == m_running) m_retry = true;
  else ExecuteHandler(tag);
}

bool KDExecuteMgr::runOne(int tag, const SExecuteHandler& handler) {
  const int outerRunning = m_running;
  const bool outerRetry = m_retry;
  m_running = tag;
  m_retry = false;
  struct Restore {
    KDExecuteMgr& m;
    int running;
    bool retry;
    ~Restore() {
      m.m_running = running;
      m.m_retry = retry;
    }
  } restore{*this, outerRunning, outerRetry};
  handler();
  return m_retry;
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
    bool retry = false;
    if (handler) {
      try {
        retry = runOne(m_index, handler);
      } catch (...) {
        Vanto::Debug::LogException("KDExecuteMgr tag " + std::to_string(i), std::current_exception());
      }
    }
    // A mark the callback set on its own tag while it ran is refused (still marked) and cleared,
    // unless it asked to be run again.
    if (i < m_tagList.size()) {
      m_tagList[i] = retry;
      if (retry) ++m_isDirty;
    }
  }
}

}  // namespace Kordo
