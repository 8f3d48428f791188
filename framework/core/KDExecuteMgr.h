// The execute table: one callback slot per integer tag. Asking for a tag only marks it; the
// scheduler's next pass runs every marked callback once, however often it was asked for, so
// many requests in a frame (the save of the progress, for one) cost one call.
#pragma once

#include <vector>

#include "engine/core/Delegate.h"
#include "framework/core/KDSingleton.h"

namespace Kordo {

using SExecuteHandler = Vanto::Delegate<void()>;

class KDExecuteMgr : public KDSingleton<KDExecuteMgr> {
public:
  // Sizes the table and registers the execution pass with KDSchedule::SP() (priority 500).
  void Init(int total);
  void RegisterHandler(int tag, const SExecuteHandler& handler);
  void RemoveHandler(int tag);
  void ExecuteHandler(int tag);
  void ExecuteImmediateHandler(int tag);
  void CancelHandler(int tag);
  // For a callback whose work failed and must be done again (a save that could not be written):
  // called while the tag's callback runs, the tag stays marked and the callback runs again in
  // a later pass; called at any other time, it marks the tag as ExecuteHandler does.
  void RetryHandler(int tag);

  bool IsMarked(int tag) const { return m_tagList.at(std::size_t(check(tag))); }
  int Total() const { return m_total; }

  // The execution pass, a per-frame scheduler entry.
  void update(float dt);

private:
  friend class KDSingleton<KDExecuteMgr>;
  KDExecuteMgr() = default;

  int check(int tag) const;
  // Runs a callback as `tag`'s; whether it asked to run again.
  bool runOne(int tag, const SExecuteHandler& handler);

  std::vector<SExecuteHandler> m_exeList;
  std::vector<bool> m_tagList;
  int m_isDirty = 0;
  int m_index = 0;
  int m_running = -1;    // the tag whose callback is running
  bool m_retry = false;  // it asked to stay marked
  int m_total = 0;
};

}  // namespace Kordo
