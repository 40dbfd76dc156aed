// The path module: pure helpers on path texts, plus the user's well-known folders.
#include <filesystem>

#include "module_table.hpp"
#include "shell/args.hpp"
#include "shell/runtime.hpp"

namespace shell::modules {
namespace {

namespace fs = std::filesystem;

// Accepts only an array of strings. The loop stops at the first non-string, so the size check then
// fails: ["a", 1] collects one of two items and is refused. A non-array such as "a" gets the same
// message.
result<std::vector<std::string>> path_list(const Invocation& call, std::string_view command) {
  auto paths = args::get<nlohmann::json>(call.args, command, "paths");
  if (!paths) return std::move(paths).error();
  std::vector<std::string> out;
  if (paths->is_array()) {
    for (const auto& p : *paths) {
      if (!p.is_string()) break;
      out.push_back(p.get<std::string>());
    }
    if (out.size() == paths->size()) return out;
  }
  return result<std::vector<std::string>>::failure(
      error_code::invalid_argument,
      args::invalid_args_text(
          "paths", command,
          "invalid type: " + args::describe_found(*paths) + ", expected a sequence of strings"));
}

// Lexical only: the file system is never consulted.
std::string normal(const fs::path& p) {
  // lexically_normal keeps a trailing separator ("a/../b/./" gives "b/"), so it is dropped unless
  // the text is the root "/" alone; an empty result becomes ".".
  std::string text = p.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? "." : text;
}

void basename(runtime&, Invocation& call) {
  auto path = args::get<std::string>(call.args, "basename", "path");
  auto ext = args::get<std::optional<std::string>>(call.args, "basename", "ext");
  if (!path) return answer(call, path);
  if (!ext) return answer(call, ext);
  std::string name = fs::path(normal(*path)).filename().string();
  // The suffix is removed only when the name is strictly longer than it: "notes.txt" with ".txt"
  // gives "notes", but ".txt" itself stays whole.
  if (*ext && name.size() > (*ext)->size() && name.ends_with(**ext)) {
    name.resize(name.size() - (*ext)->size());
  }
  call.respond.resolve(name);
}

void dirname(runtime&, Invocation& call) {
  auto path = args::get<std::string>(call.args, "dirname", "path");
  if (!path) return answer(call, path);
  // A bare name has no parent, so "file" answers "."; "/a" answers "/".
  const fs::path parent = fs::path(normal(*path)).parent_path();
  call.respond.resolve(parent.empty() ? std::string(".") : parent.string());
}

void extname(runtime&, Invocation& call) {
  auto path = args::get<std::string>(call.args, "extname", "path");
  if (!path) return answer(call, path);
  // Read from the raw path, not the normalized one. "a.tar.gz" gives "gz" once the leading dot is
  // cut, while ".bashrc" and "dir/" have no extension and are rejected.
  const std::string ext = fs::path(*path).extension().string();
  if (ext.empty()) {
    call.respond.reject("the path has no extension");
    return;
  }
  call.respond.resolve(ext.substr(1));
}

void is_absolute(runtime&, Invocation& call) {
  auto path = args::get<std::string>(call.args, "is_absolute", "path");
  if (!path) return answer(call, path);
  call.respond.resolve(fs::path(*path).is_absolute());
}

void normalize(runtime&, Invocation& call) {
  auto path = args::get<std::string>(call.args, "normalize", "path");
  if (!path) return answer(call, path);
  call.respond.resolve(normal(*path));
}

// Joins like a path text: a later absolute part does not restart the path.
void join(runtime&, Invocation& call) {
  auto paths = path_list(call, "join");
  if (!paths) return answer(call, paths);
  std::string joined;
  for (const auto& p : *paths) {
    // Empty parts add nothing. Joining "a" and "/b" first gives "a//b", which normal collapses to
    // "a/b".
    if (p.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += p;
  }
  call.respond.resolve(normal(joined));
}

// Relative parts resolve against the root rather than the working folder: the
// program has no meaningful working folder of its own.
void resolve(runtime&, Invocation& call) {
  auto paths = path_list(call, "resolve");
  if (!paths) return answer(call, paths);
  fs::path resolved = "/";
  // Unlike join, path's /= replaces the whole path when the part is absolute: ["a", "/b", "c"]
  // resolves to "/b/c".
  for (const auto& p : *paths) resolved /= p;
  call.respond.resolve(normal(resolved));
}

void resolve_directory(runtime& rt, Invocation& call) {
  auto kind = args::get<std::string>(call.args, "resolve_directory", "directory");
  auto rest = args::get<std::optional<std::string>>(call.args, "resolve_directory", "path");
  if (!kind) return answer(call, kind);
  if (!rest) return answer(call, rest);
  const auto dir = rt.user_directory(*kind);
  if (!dir) {
    call.respond.reject("unknown path directory: " + *kind);
    return;
  }
  // An absolute "path" replaces the folder here too. Without a "path", the folder text is returned
  // as the runtime gave it, not normalized.
  call.respond.resolve(*rest ? normal(fs::path(*dir) / **rest) : *dir);
}

constexpr module_command commands[] = {
    {"basename", basename}, {"dirname", dirname},
    {"extname", extname},   {"is_absolute", is_absolute},
    {"join", join},         {"normalize", normalize},
    {"resolve", resolve},   {"resolve_directory", resolve_directory},
};

}  // namespace

std::span<const module_command> path_commands() { return commands; }

}  // namespace shell::modules
