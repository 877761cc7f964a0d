#!/usr/bin/env python3
"""Compiles the same scripts with two builds of script-runner and compares everything a compile
shows: the --dump listing, the saved code stream, the error text and the exit code. The scripts:
the fixture, benchmark and fuzz-corpus scripts of the repository, generated scripts of 20 to
30,000 lines in both dialects, and generated scripts of about forty routines with a faulty line
(a syntax error, an unknown name or routine, a redeclaration) at every other line or at two
random lines.
Usage: compare-compiles.py REFERENCE_RUNNER RUNNER WORKDIR REPOSITORY"""
import os, subprocess, sys, random

ref, new, work, repo = sys.argv[1:5]
os.makedirs(work, exist_ok=True)


def gen_pascal(lines, tail=""):
    text = "var Total, Count;\n"
    routines = (lines - 8) // 12
    for i in range(routines):
        name = f"Routine{i}"
        text += f"function {name}(a, b; var c);\n"
        text += "var x, y, k;\n"
        text += "begin\n"
        text += "  x := a + b * 2 - (a div 3) + $FF;\n"
        text += "  y := 'Line ' + #13#10 + 'x';\n"
        text += "  for k := 1 to 10 do\n"
        text += (f"    x := x + Routine{i-1}(k, b, c);\n" if i > 0 else "    x := x + k;\n")
        text += "  while (x > 100) and not (y = '') do x := x div 2;\n"
        text += "  if x >= b then c := x else c := b; // keep the larger\n"
        text += "  Count := Count + 1;\n"
        text += "  Result := x * 1.5;\n"
        text += "end;\n"
    text += "var r;\nbegin\n  Total := 0;\n  Count := 0;\n"
    text += f"  Total := Routine{routines-1}(1, 2, r);\n"
    text += tail
    text += "end.\n"
    return text


def gen_basic(lines):
    text = "dim Total, Count\n"
    routines = (lines - 6) // 14
    for i in range(routines):
        name = f"Routine{i}"
        text += f"function {name}(a, b, byref c)\n"
        text += "  dim x, y, k\n"
        text += "  x = a + b * 2 - (a div 3) + 0xFF\n"
        text += "  y = \"Line \" & \"x\"\n"
        text += "  for k = 1 to 10\n"
        text += (f"    x = x + Routine{i-1}(k, b, c)\n" if i > 0 else "    x = x + k\n")
        text += "  next\n"
        text += "  while (x > 100) and not (y = \"\")\n"
        text += "    x = x div 2\n"
        text += "  end while\n"
        text += "  if x >= b then c = x else c = b ' keep the larger\n"
        text += "  Count = Count + 1\n"
        text += f"  {name} = x * 1.5\n"
        text += "end function\n"
    text += "dim r\nTotal = 0\nCount = 0\n"
    text += f"Total = Routine{routines-1}(1, 2, r)\n"
    return text


cases = {}
for root in ("tests/fixtures/scripts", "bench/scripts", "fuzz/corpus/basic_compile"):
    for name in sorted(os.listdir(os.path.join(repo, root))):
        if name.endswith((".pas", ".bas")):
            cases[f"{root.replace('/', '_')}_{name}"] = open(os.path.join(repo, root, name), encoding="utf-8", errors="surrogateescape").read()
for size in (20, 100, 1000, 3000, 6000, 30000):
    cases[f"gen_{size}.pas"] = gen_pascal(size)
    cases[f"gen_{size}.bas"] = gen_basic(size)

# Broken variants of a small generated script: a line replaced by faulty text, for every line
# and several kinds of fault (syntax, undeclared name, unknown routine, redeclaration), and
# pairs of faults (a walk error in an earlier routine, a syntax error in a later one).
faults_pas = ["  x := ;", "  x := zz;", "  x := Nowhere(1);", "var a;", "  if then", "end;", "begin", "  @@", "function Routine0(a);"]
faults_bas = ["  x = ", "  x = zz", "  x = Nowhere(1)", "  dim a", "  if then", "end function", "  @@", "function Routine0(a)", "next"]
for ext, base, faults in (("pas", gen_pascal(500), faults_pas), ("bas", gen_basic(580), faults_bas)):
    lines = base.split("\n")
    for i in range(0, len(lines), 2):
        for f, fault in enumerate(faults):
            broken = lines[:i] + [fault] + lines[i + 1:]
            cases[f"fault_{ext}_{i}_{f}.{ext}"] = "\n".join(broken)
    rnd = random.Random(7)
    for n in range(300):
        i, j = sorted(rnd.sample(range(len(lines)), 2))
        broken = list(lines)
        broken[i] = rnd.choice(faults)
        broken[j] = rnd.choice(faults)
        cases[f"pair_{ext}_{n}_{i}_{j}.{ext}"] = "\n".join(broken)
# A directive after the routines, used units before them.
cases["directive_late.pas"] = gen_pascal(40).replace("var r;", "{$CLASS TLate}\nvar r;")
cases["uses_first.pas"] = "uses Nowhere;\n" + gen_pascal(40)
cases["directive_late.bas"] = gen_basic(50).replace("dim r", "#CLASS TLate\ndim r")

diffs = 0
for name, text in sorted(cases.items()):
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)
    results = []
    for runner in (ref, new):
        out = path + (".ref" if runner == ref else ".new") + ".code"
        if os.path.exists(out):
            os.remove(out)
        p = subprocess.run([runner, path, "--dump", "--save-code", out], capture_output=True, timeout=600)
        code = open(out, "rb").read() if os.path.exists(out) else None
        results.append((p.returncode, p.stdout, p.stderr, code))
    if results[0] != results[1]:
        diffs += 1
        print("DIFFERENT:", name, [r[0] for r in results], results[0][2][:200], results[1][2][:200])
print(f"{len(cases)} scripts compared, {diffs} different")
