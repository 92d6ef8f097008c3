// Python class SearchResult: the read-only outcome of one search of a UciEngine.
#include <string>

#include "py_uci.h"

namespace vg::py {

// Readied by register_search_result; from_search_result builds its instances.
PyTypeObject PySearchResult::type;

// Consumes the engine's result: the moves, their strings and the last info line's values go into a
// SearchSummary, which becomes the new SearchResult's stored value.
PyObject* from_search_result(vg::uci::SearchResult&& result) {
  SearchSummary summary;
  summary.best_move = result.best_move;
  summary.best_move_lan = std::move(result.best_move_lan);
  summary.ponder_move = result.ponder_move;
  summary.ponder_move_lan = std::move(result.ponder_move_lan);
  // Only the last info line counts, whatever it carried: an earlier line's values are stale.
  if (!result.info.empty()) {
    vg::uci::InfoLine& last = result.info.back();
    summary.score_cp = last.score_cp;
    summary.score_mate = last.score_mate;
    summary.depth = last.depth;
    summary.nodes = last.nodes;
    // The principal variation is moved, not copied, out of the last line.
    summary.pv = std::move(last.pv);
  }
  // Frees the info lines now, in the caller's moved-from result, rather than when that result is
  // destroyed.
  result.info.clear();
  result.info.shrink_to_fit();
  return new_object<PySearchResult>(std::move(summary));
}

namespace {

// None for an empty optional; otherwise the signed or unsigned PyLong constructor is picked at
// compile time, so an unsigned count above LLONG_MAX does not turn negative.
template <class T>
PyObject* optional_int(const std::optional<T>& value) {
  if (!value) return new_none();
  if constexpr (std::is_signed_v<T>) return PyLong_FromLongLong(*value);
  else return PyLong_FromUnsignedLongLong(*value);
}

PyObject* get_best_move(PyObject* self, void*) {
  // Each getter reads the stored summary; none of them changes it.
  return read_value<PySearchResult>(self, "SearchResult.best_move",
                                    [](SearchSummary& s) { return new_move(s.best_move); });
}

PyObject* get_best_move_lan(PyObject* self, void*) {
  return read_value<PySearchResult>(self, "SearchResult.best_move_lan",
                                    [](SearchSummary& s) { return new_text(s.best_move_lan); });
}

PyObject* get_ponder_move(PyObject* self, void*) {
  return read_value<PySearchResult>(self, "SearchResult.ponder_move", [](SearchSummary& s) {
    // None when the engine sent no ponder move.
    return s.ponder_move ? new_move(*s.ponder_move) : new_none();
  });
}

PyObject* get_ponder_move_lan(PyObject* self, void*) {
  return read_value<PySearchResult>(self, "SearchResult.ponder_move_lan", [](SearchSummary& s) {
    return s.ponder_move_lan ? new_text(*s.ponder_move_lan) : new_none();
  });
}

PyObject* get_score_cp(PyObject* self, void*) {
  return read_value<PySearchResult>(self, "SearchResult.score_cp",
                                    [](SearchSummary& s) { return optional_int(s.score_cp); });
}

PyObject* get_score_mate(PyObject* self, void*) {
  return read_value<PySearchResult>(self, "SearchResult.score_mate",
                                    [](SearchSummary& s) { return optional_int(s.score_mate); });
}

PyObject* get_depth(PyObject* self, void*) {
  return read_value<PySearchResult>(self, "SearchResult.depth", [](SearchSummary& s) { return optional_int(s.depth); });
}

PyObject* get_nodes(PyObject* self, void*) {
  return read_value<PySearchResult>(self, "SearchResult.nodes", [](SearchSummary& s) { return optional_int(s.nodes); });
}

PyObject* get_pv(PyObject* self, void*) {
  return read_value<PySearchResult>(self, "SearchResult.pv", [](SearchSummary& s) -> PyObject* {
    // Filled the same way as parse_pgn's list: slots stay null until set, and each PyList_SET_ITEM
    // steals its str.
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(s.pv.size())));
    if (!list) return nullptr;
    for (size_t i = 0; i < s.pv.size(); ++i) {
      PyObject* text = new_text(s.pv[i]);
      if (!text) return nullptr;
      PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), text);
    }
    return list.release();
  });
}

// "None" or "Some(n)".
template <class T>
std::string optional_text(const std::optional<T>& value) {
  // For example, depth 12 gives 'Some(12)'.
  return value ? "Some(" + std::to_string(*value) + ")" : "None";
}

PyObject* search_result_text(PyObject* self) {
  // Serves both __str__ and __repr__, so its label says __repr__ either way; e.g.
  // 'SearchResult(best_move=e2e4, depth=Some(20), score_cp=Some(35), score_mate=None)'. Nodes, pv
  // and the ponder move are left out.
  return read_value<PySearchResult>(self, "SearchResult.__repr__()", [](SearchSummary& s) {
    return new_text("SearchResult(best_move=" + s.best_move_lan + ", depth=" + optional_text(s.depth) +
                    ", score_cp=" + optional_text(s.score_cp) + ", score_mate=" + optional_text(s.score_mate) + ")");
  });
}

// Getters with no setters: every field is a read-only attribute.
PyGetSetDef search_result_getset[] = {
    {"best_move", get_best_move, nullptr, nullptr, nullptr},
    {"best_move_lan", get_best_move_lan, nullptr, nullptr, nullptr},
    {"ponder_move", get_ponder_move, nullptr, nullptr, nullptr},
    {"ponder_move_lan", get_ponder_move_lan, nullptr, nullptr, nullptr},
    {"score_cp", get_score_cp, nullptr, nullptr, nullptr},
    {"score_mate", get_score_mate, nullptr, nullptr, nullptr},
    {"depth", get_depth, nullptr, nullptr, nullptr},
    {"nodes", get_nodes, nullptr, nullptr, nullptr},
    {"pv", get_pv, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Only the terminating entry; the class offers attributes and text forms but no methods.
PyMethodDef search_result_methods[] = {
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool register_search_result(PyObject* module) {
  ClassSpec spec = class_spec<PySearchResult>(nullptr, search_result_methods);
  spec.getset = search_result_getset;
  // One function serves both text forms.
  spec.str = search_result_text;
  spec.repr = search_result_text;
  return ready_class(PySearchResult::type, spec) && add_class(module, PySearchResult::type);
}

}  // namespace vg::py
