// The command table's rows for classification, in table order.
#include "app/table/rows.h"

#include "app/handle_sink.h"
#include "ai_classify/records.h"
#include "commands/classify/ai_classify_custom.h"
#include "commands/classify/ai_classify_files.h"
#include "commands/classify/ai_execute_classify.h"
#include "commands/classify/ai_model_status.h"
#include "commands/classify/ai_tag_files.h"
#include "commands/classify/list_all_files.h"
#include "services/pdfglean_tool.h"

namespace app::table {
namespace {

using Triples = std::vector<ai_classify::FileTriple>;
using Plan = ai_classify::ClassifyPlan;

// The row lambdas capture nothing, so they convert to the plain function pointer in CommandSpec.
// The Call they get ends with the preparation, so each body captures the shared pointers it needs,
// which keeps those services alive until the blocking pool has run it.
const CommandSpec kRows[] = {
    {"ai_model_status", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // With no declared arguments the decoding fold is empty and true, so preparation cannot
       // fail.
       return bind_args(c, [seam = c.services.files] { return answer(ai_classify::ai_model_status(*seam)); });
     }},
    {"list_all_files", Runs::AsyncPool, kTaskFailed,
     [](const Call& c) {
       // The return type is spelled out because the error and the value are returned as different
       // types that both convert to Answer. The error is already text and is passed on as it is.
       return bind_args(
           c,
           [seam = c.services.files](const Str& root) -> Answer {
             auto files = commands::list_all_files(root, *seam);
             if (!files) return error::err(std::move(files).error());
             return answer(files.value());
           },
           arg<Str>("root"));
     }},
    {"ai_classify_files", Runs::AsyncPool, kTaskFailed,
     [](const Call& c) {
       return bind_args(
           c,
           [state = c.services.state, app = c.services.app, seam = c.services.files](const Triples& files,
                                                                                     const OptStr& strategy) {
             // A request without the strategy key still runs, with an empty optional. The sink is
             // a temporary that lasts until the call returns, so it serves events sent during the
             // call.
             return answer(commands::ai_classify_files(state, HandleSink(app), commands::pdfglean_tool_path(app, *seam),
                                                       files, strategy, *seam));
           },
           arg<Triples>("files"), arg<OptStr>("strategy"));
     },
     Lane::None, AnswerOrder::AfterEvents},
    {"ai_classify_custom", Runs::AsyncPool, kTaskFailed,
     [](const Call& c) {
       return bind_args(
           c,
           [state = c.services.state, app = c.services.app, seam = c.services.files](const Triples& files,
                                                                                     const Str& scheme_text) {
             // Here schemeText is required, so leaving it out ends the request before the body
             // runs. The seam goes in as the shared pointer itself, not as a reference.
             return answer(commands::ai_classify_custom(
                 state, HandleSink(app), commands::pdfglean_tool_path(app, *seam), files, scheme_text, seam));
           },
           arg<Triples>("files"), arg<Str>("schemeText"));
     },
     Lane::None, AnswerOrder::AfterEvents},
    {"ai_execute_classify", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // The plan is decoded as one argument before the body is bound; if that fails,
       // ai_execute_classify is not called.
       return bind_args(
           c,
           [files = c.services.files](const Plan& plan) {
             return answer(ai_classify::ai_execute_classify(plan, *files));
           },
           arg<Plan>("plan"));
     }},
    {"ai_tag_files", Runs::AsyncPool, kTaskFailed,
     [](const Call& c) {
       // Reads the same plan key as ai_execute_classify, but an escaping exception is worded by
       // kTaskFailed.
       return bind_args(
           c, [files = c.services.files](const Plan& plan) { return answer(ai_classify::ai_tag_files(plan, *files)); },
           arg<Plan>("plan"));
     }},
};

}  // namespace

std::span<const CommandSpec> classify_commands() { return kRows; }

}  // namespace app::table
