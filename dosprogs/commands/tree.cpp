// TREE: the directories below a path drawn as a tree, with /F their files
// too, /A in plain ASCII instead of the line-drawing characters.
#include "dosprogs/commands/commands.h"
#include "platform/dos/walkpath.h"

namespace crv::doscmd {

namespace {

struct Glyphs {
  std::string branch, last, down, space = "    ";
};

// Code page 437's line-drawing characters, or ASCII for /A.
Glyphs glyphs(bool ascii) {
  if (ascii) return {"+---", "\\---", "|   "};
  return {"\xc3\xc4\xc4\xc4", "\xc0\xc4\xc4\xc4", "\xb3   "};
}

// Draws what is under dir; true when it held anything drawn. A directory
// the tree is drawn inside already (a link back up) is drawn as its name
// alone, as there is nothing below it that is not drawn above.
bool drawTree(Env& env, WalkPath& path, const std::string& dir, const std::string& prefix,
              bool files, const Glyphs& g) {
  WalkPath::Step in = path.enter(env.dos, dir);
  if (!in) return false;
  // Names and kinds come from the listing: nothing is drawn that needs an
  // entry's status or attributes, so none are read (links aside).
  std::vector<Dos::Scanned> all;
  env.dos.scanDir(dir, {}, all);
  std::vector<const Dos::Scanned*> subs;
  for (const Dos::Scanned& e : all)
    if (e.shown && e.dir) subs.push_back(&e);
  bool any = !subs.empty();
  if (files) {
    bool listed = false;
    for (const Dos::Scanned& e : all) {
      if (!e.shown || e.dir) continue;
      env.out.line(prefix + (subs.empty() ? g.space : g.down) + e.alias);
      listed = true;
    }
    if (listed) {
      std::string gap = prefix + (subs.empty() ? "" : g.down.substr(0, 1));
      env.out.line(gap);
      any = true;
    }
  }
  for (size_t i = 0; i < subs.size(); ++i) {
    bool last = i + 1 == subs.size();
    env.out.line(prefix + (last ? g.last : g.branch) + subs[i]->alias);
    drawTree(env, path, dir + subs[i]->alias + "\\", prefix + (last ? g.space : g.down), files, g);
  }
  return any;
}

}  // namespace

int TREE(Env& env, const Args& args) {
  if (std::string bad = args.unknownSwitch("/F /A"); !bad.empty()) {
    env.out.line("Invalid switch - " + bad);
    return 1;
  }
  if (args.names.size() > 1) {
    env.out.line("Too many parameters - " + args.names[1]);
    return 1;
  }
  std::string path = args.names.empty() ? "." : args.names[0];
  if (path.size() == 2 && path[1] == ':') path += ".";
  Resolved r;
  int rc = env.dos.resolve(path, r);
  if (rc || !r.exists || !r.isDir || !r.device.empty()) {
    env.out.line("Invalid path - " + dosUpper(path));
    return 1;
  }
  const Drive* d = env.dos.drive(r.drive);
  if (d && !d->label.empty())
    env.out.line("Directory PATH listing for Volume " + d->label);
  else
    env.out.line("Directory PATH listing");
  env.out.line(r.dos);
  std::string dir = r.dos.back() == '\\' ? r.dos : r.dos + "\\";
  WalkPath walked;
  if (!drawTree(env, walked, dir, "", args.has("/F"), glyphs(args.has("/A"))))
    env.out.line("No subdirectories exist");
  return 0;
}

}  // namespace crv::doscmd
