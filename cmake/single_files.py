#!/usr/bin/env python3
"""Checks that every source compiles alone, as the build without unity batches
compiles it: a unity batch hides a missing include (an earlier file of the
batch brought it).

Reads the build's compile_commands.json; each unity batch's command is run
again, with -fsyntax-only, on every source the batch includes after its first
(same flags, the precompiled header's -include too). The first source of a
batch, and a source built outside any batch, the build itself compiled with
nothing before it: they need no second look. Only the sources under the given
folders are checked. Fails naming the sources that do not compile alone, and
fails when a folder given holds no source the build compiles (nothing there
was checked).

Usage: single_files.py COMPILE_COMMANDS FOLDER...   (NUBRA_SINGLE_FILES_JOBS: how many at once)
       single_files.py --self-test COMPILER         (the check fails on a missing include)
"""
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

UNITY_BATCH = re.compile(r"/Unity/unity_\d+_cxx\.cxx$")
BATCH_INCLUDE = re.compile(r'^#include "(.+)"$', re.M)
# What the object file needs and a syntax check does not.
DROPPED_WITH_VALUE = {"-o", "-c", "-MT", "-MF", "-MQ"}
DROPPED = {"-MD", "-MMD"}


def syntax_command(entry, source):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out = [args[0]]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg in DROPPED_WITH_VALUE:
            skip = True
        elif arg not in DROPPED and os.path.normpath(os.path.join(entry["directory"], arg)) != entry["file"]:
            out.append(arg)
    return out + ["-fsyntax-only", source]


def checks(compile_commands, folders):
    """The checks to run, and the folders given that hold no source the build
    compiles, in a batch or alone."""
    folders = [os.path.join(os.path.abspath(f), "") for f in folders]
    under = lambda path: [f for f in folders if path.endswith(".cpp") and path.startswith(f)]
    seen = set()
    todo = []
    reached = set()
    for entry in json.load(open(compile_commands)):
        entry["file"] = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if not UNITY_BATCH.search(entry["file"]):
            reached.update(under(entry["file"]))
            continue
        with open(entry["file"]) as batch:
            sources = BATCH_INCLUDE.findall(batch.read())
        for source in sources:
            reached.update(under(source))
        for source in sources[1:]:
            command = syntax_command(entry, source)
            if under(source) and (source, tuple(command)) not in seen:
                seen.add((source, tuple(command)))
                todo.append((entry["directory"], source, command))
    return todo, [f for f in folders if f not in reached]


class PassedChecks:
    """The checks that passed, by what the compiler was given: the command and
    the source as the preprocessor expands it alone, with the checkout's and
    the build's folders put aside (they differ from clone to clone and only
    ever appear inside strings and line marks). Expanding costs a fifth of the
    check; a source whose expansion passed before with the same compiler and
    flags passes again. Kept in the user's cache folder, so that a fresh clone
    checks only what changed since the last run (NUBRA_SINGLE_FILES_CACHE: the
    folder, or "off")."""

    def __init__(self, build, root):
        where = os.environ.get("NUBRA_SINGLE_FILES_CACHE", "")
        if where == "off":
            self.folder = None
            return
        self.folder = where or os.path.join(
            os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "nubra-single-files")
        os.makedirs(self.folder, exist_ok=True)
        self.places = [(os.path.join(build, "").encode(), b"<build>/"), (os.path.join(root, "").encode(), b"<root>/")]
        self.compilers = {}

    def key(self, directory, command):
        if self.folder is None:
            return None
        if command[0] not in self.compilers:
            self.compilers[command[0]] = subprocess.run([command[0], "--version"], capture_output=True).stdout
        expand = command[:-2] + ["-E", command[-1]]
        done = subprocess.run(expand, cwd=directory, capture_output=True)
        if done.returncode != 0:
            return None
        digest = hashlib.sha256(self.compilers[command[0]])
        for part in ("\0".join(command).encode(), done.stdout):
            for place, mark in self.places:
                part = part.replace(place, mark)
            digest.update(part + b"\0")
        return digest.hexdigest()

    def passed(self, key):
        return key is not None and os.path.exists(os.path.join(self.folder, key))

    def remember(self, key):
        if key is not None:
            open(os.path.join(self.folder, key), "w").close()


def run(compile_commands, folders, jobs):
    todo, unreached = checks(compile_commands, folders)
    if unreached:
        print("no source the build compiles lies under " + ", ".join(f.rstrip(os.sep) for f in unreached)
              + ": nothing there was checked")
        return 1
    if not todo:
        print("no unity batches: the build compiled every source alone")
        return 0
    # The largest first, so that no long one starts last.
    todo.sort(key=lambda check: -os.path.getsize(check[1]))
    cache = PassedChecks(os.path.dirname(os.path.abspath(compile_commands)), os.path.commonpath(folders))
    compiled = [0]

    def compile_alone(check):
        directory, source, command = check
        key = cache.key(directory, command)
        if cache.passed(key):
            return source, 0, ""
        compiled[0] += 1
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        if done.returncode == 0:
            cache.remember(key)
        return source, done.returncode, done.stderr

    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, code, errors in pool.map(compile_alone, todo):
            if code != 0:
                failed.append(source)
                print("\n".join(errors.splitlines()[:20]), file=sys.stderr)
    if failed:
        print(f"{len(failed)} of {len(todo)} sources do not compile alone:")
        for source in sorted(set(failed)):
            print(f"  {source}")
        return 1
    print(f"{len(todo)} sources compile alone ({compiled[0]} compiled, the others as they passed before)")
    return 0


def self_test(compiler):
    """A batch of two sources where the second uses std::string and only the
    first includes <string>: the batch compiles, the second alone does not."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        os.makedirs(os.path.join(tmp, "build", "Unity"))
        os.makedirs(src)
        files = {"includes_string.cpp": "#include <string>\nstd::string first() { return \"a\"; }\n",
                 "missing_include.cpp": "std::string second() { return \"b\"; }\n"}
        for name, text in files.items():
            with open(os.path.join(src, name), "w") as f:
                f.write(text)
        batch = os.path.join(tmp, "build", "Unity", "unity_0_cxx.cxx")
        with open(batch, "w") as f:
            f.write("".join(f'#include "{os.path.join(src, name)}"\n\n' for name in files))
        command = f"{shlex.quote(compiler)} -std=c++20 -Wall -Werror -o batch.o -c {shlex.quote(batch)}"
        if subprocess.run(shlex.split(command), cwd=os.path.join(tmp, "build")).returncode != 0:
            print("the fixture's batch does not compile")
            return 1
        db = os.path.join(tmp, "build", "compile_commands.json")
        with open(db, "w") as f:
            json.dump([{"directory": os.path.join(tmp, "build"), "command": command, "file": batch}], f)
        env = dict(os.environ, NUBRA_SINGLE_FILES_CACHE=os.path.join(tmp, "cache"))
        second = os.path.join(src, "missing_include.cpp")
        said = [""]

        def check():
            done = subprocess.run([sys.executable, __file__, db, src], capture_output=True, text=True, env=env)
            print(done.stdout, end="")
            said[0] = done.stdout
            return done.returncode, [line.strip() for line in done.stdout.splitlines() if line.startswith("  ")]

        def write_second(text):
            with open(second, "w") as f:
                f.write(text)

        # Twice: a failure is never remembered as passed.
        for _ in range(2):
            if check() != (1, [second]):
                print("the check did not name exactly the source that misses its include")
                return 1
        write_second("#include <string>\n" + files["missing_include.cpp"])
        if check()[0] != 0:
            print("the source with its include did not pass")
            return 1
        if check()[0] != 0 or "(0 compiled" not in said[0]:
            print("a source that passed was compiled again though nothing changed")
            return 1
        # A change to what the source expands to is checked again.
        write_second(files["missing_include.cpp"])
        if check() != (1, [second]):
            print("a passed source changed to miss its include was not checked again")
            return 1
        # A folder that holds no source of the build checks nothing: that fails.
        empty = os.path.join(tmp, "empty")
        os.makedirs(empty)
        for folders in ([empty], [src, empty], [os.path.join(tmp, "missing")]):
            done = subprocess.run([sys.executable, __file__, db] + folders, capture_output=True, text=True, env=env)
            print(done.stdout, end="")
            if done.returncode != 1 or "nothing there was checked" not in done.stdout:
                print("a folder without sources of the build passed: " + " ".join(folders))
                return 1
        # A build without batches compiled every source alone: that passes.
        alone = f"{shlex.quote(compiler)} -std=c++20 -o one.o -c {shlex.quote(os.path.join(src, 'includes_string.cpp'))}"
        with open(db, "w") as f:
            json.dump([{"directory": os.path.join(tmp, "build"), "command": alone,
                        "file": os.path.join(src, "includes_string.cpp")}], f)
        if check()[0] != 0 or "no unity batches" not in said[0]:
            print("a build without batches did not pass")
            return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--self-test":
        sys.exit(self_test(sys.argv[2]))
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    # It runs beside the other tests, which wait on their servers and peers and
    # have timings of their own: it takes half the processors, at a lower
    # priority, and the idle time the others leave. The processors it may run
    # on, as nproc counts them (taskset, a container's limit), not the machine's.
    jobs = int(os.environ.get("NUBRA_SINGLE_FILES_JOBS", "0")) or max(1, len(os.sched_getaffinity(0)) // 2)
    os.nice(10)
    sys.exit(run(sys.argv[1], sys.argv[2:], jobs))
