// Standard actions of messages: calling a registered message of an object's components with
// one boxed argument.
#include <vector>

#include "engine/core/Boxed.h"
#include "statecraft/actions/ActionSupport.h"
#include "statecraft/actions/ObjectSupport.h"

namespace Statecraft::Actions {
// Calls a message by name on an object, on it and its parents or on it and its children, with at
// most one boxed argument, once when the state is entered. One enum chooses the receivers, the
// other which typed input is boxed, and the tables after them give both a text form. OnEnter runs
// Send and then finishes, so an early return in Send still ends the action. Send settles the name,
// the object and the argument in that order before it delivers, so a problem with one of them
// means that nothing is sent.
enum class MessageDelivery { Self, Upwards, Broadcast };
enum class MessageArgument { None, Int, Float, String, Bool, Object };
}  // namespace Statecraft::Actions

// The action namespace is closed around these tables because a specialization of a Vanto template
// must be declared in a namespace that encloses Vanto. It also has to stand before the code that
// would instantiate it, here the FsmEnum inputs of the action.
template <>
struct Vanto::EnumNames<Statecraft::Actions::MessageDelivery> {
  static inline const std::vector<std::pair<std::string, Statecraft::Actions::MessageDelivery>> values{
      {"Self", Statecraft::Actions::MessageDelivery::Self},
      {"Upwards", Statecraft::Actions::MessageDelivery::Upwards},
      {"Broadcast", Statecraft::Actions::MessageDelivery::Broadcast}};
};

template <>
struct Vanto::EnumNames<Statecraft::Actions::MessageArgument> {
  // A new kind needs a row here and a case in Send. The switch there has no default, so a kind
  // without a case would go out with an empty argument.
  static inline const std::vector<std::pair<std::string, Statecraft::Actions::MessageArgument>> values{
      {"None", Statecraft::Actions::MessageArgument::None},   {"Int", Statecraft::Actions::MessageArgument::Int},
      {"Float", Statecraft::Actions::MessageArgument::Float}, {"String", Statecraft::Actions::MessageArgument::String},
      {"Bool", Statecraft::Actions::MessageArgument::Bool},   {"Object", Statecraft::Actions::MessageArgument::Object}};
};

namespace Statecraft::Actions {

namespace {

class SendMessageAction : public FsmAction {
public:
  FsmOwnerDefault stagebit;
  FsmEnum<MessageDelivery> delivery;
  FsmString method;
  FsmEnum<MessageArgument> argument;
  // Of the five value inputs from here on, Send reads the one that `argument` selects; the others
  // may hold anything.
  FsmInt intValue;
  FsmFloat floatValue;
  FsmString stringValue;
  FsmBool boolValue;
  FsmObject objectValue;
  FsmBool requireReceiver;
  void Reset() override {
    stagebit = FsmOwnerDefault::Owner();
    delivery = MessageDelivery::Self;
    method = std::string();
    argument = MessageArgument::None;
    intValue = 0;
    floatValue = 0.0f;
    stringValue = std::string();
    boolValue = false;
    objectValue.SetNone();
    requireReceiver = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("delivery", delivery);
    v("method", method);
    v("argument", argument);
    v("intValue", intValue);
    v("floatValue", floatValue);
    v("stringValue", stringValue);
    v("boolValue", boolValue);
    v("objectValue", objectValue);
    v("requireReceiver", requireReceiver);
  }
  std::string InputProblem() const override {
    // A name that comes from a variable passes here, since its value can still change before
    // entry; Send tests the name again.
    if (!method.Variable() && method.Value().empty()) return "input 'method' needs a message name";
    return {};
  }
  void OnEnter() override {
    Send();
    Finish();
  }

private:
  void Send() {
    const std::string& name = method.Value();
    if (name.empty()) {
      LogWarning("no message name in 'method'");
      return;
    }
    // With the name "Hit" a missing object is reported as "input 'stagebit' names no object (none
    // or destroyed), so no object to send 'Hit' to".
    Vanto::Stagebit* s = ObjectOrWarn(*this, stagebit, "object to send '" + name + "' to");
    if (!s) return;
    Vanto::Boxed arg;
    switch (argument.Value()) {
      case MessageArgument::None: break;
      case MessageArgument::Int: arg = intValue.Value(); break;
      case MessageArgument::Float: arg = floatValue.Value(); break;
      case MessageArgument::String: arg = stringValue.Value(); break;
      case MessageArgument::Bool: arg = boolValue.Value(); break;
      case MessageArgument::Object:
        // A message argument is a scene object; an asset has no handle to box.
        if (!objectValue.Value().assetPath.empty()) {
          LogWarning("objectValue '" + objectValue.Value().assetPath + "' is an asset, not a scene object; '" + name +
                     "' not sent");
          return;
        }
        // The pointer is not tested for null: the message is sent with whatever the reference
        // gives.
        arg = Vanto::Boxed(objectValue.Value().object.Get());
        break;
    }
    // The engine's own missing-receiver report is an error; here it is the action's warning.
    bool handled = false;
    switch (delivery.Value()) {
      case MessageDelivery::Self: handled = s->SendMessage(name, arg, false); break;
      case MessageDelivery::Upwards: handled = s->SendMessageUpwards(name, arg, false); break;
      case MessageDelivery::Broadcast: handled = s->BroadcastMessage(name, arg, false); break;
    }
    // Without `requireReceiver` a message nobody handles passes silently.
    if (!handled && requireReceiver.Value()) LogWarning("message '" + name + "' has no receiver on '" + s->Name() + "'");
  }
};

RegisterAction<SendMessageAction> regSendMessage(
    "SendMessage", "Messages",
    "Calls the message `method` on the components of `stagebit` (`delivery` Self), of it and its parents (Upwards) "
    "or of it and its children (Broadcast), with an `argument` of kind None, Int, Float, String, Bool or Object "
    "taken from `intValue`, `floatValue`, `stringValue`, `boolValue` or `objectValue`; with `requireReceiver` a "
    "message nobody takes is a warning.");

}  // namespace

}  // namespace Statecraft::Actions
