// The PowerShell completion scripts, parsed by a real PowerShell grammar: no node of the tree may
// be an ERROR or a MISSING one. Broken copies of a script must be rejected, so that a grammar that
// accepts anything cannot pass the test.
//
// usage: node completion_powershell_test.mjs SEALPRINT_PROGRAM
// Exit status 0 when all is well, 1 on a failure, 77 when the grammar is not installed
// (scripts/test.sh installs it beside this file, as package.json here pins it).

import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const kSkip = 77;
const program = process.argv[2];
if (!program) {
  console.error("usage: node completion_powershell_test.mjs SEALPRINT_PROGRAM");
  process.exit(1);
}

const tools = createRequire(new URL("./package.json", import.meta.url));
async function load(name) {
  let path;
  try {
    path = tools.resolve(name);
  } catch {
    console.log(`SKIP: ${name} is not installed; run scripts/test.sh (npm ci in sealprint/test_drivers)`);
    process.exit(kSkip);
  }
  return (await import(pathToFileURL(path).href)).default;
}
const Parser = await load("tree-sitter");
const PowerShell = await load("tree-sitter-powershell");

const parser = new Parser();
parser.setLanguage(PowerShell);

// Every ERROR and MISSING node, as "line:column kind text".
function faults(source) {
  const found = [];
  const visit = (node) => {
    if (node.isError || node.isMissing) {
      const where = `${node.startPosition.row + 1}:${node.startPosition.column + 1}`;
      const kind = node.isMissing ? `MISSING ${node.type}` : "ERROR";
      found.push(`${where} ${kind} ${JSON.stringify(node.text.slice(0, 60))}`);
    }
    for (const child of node.children) {
      visit(child);
    }
  };
  visit(parser.parse(source).rootNode);
  return found;
}

// Each breaks the script in one place; the grammar must notice.
const kBreakages = [
  ["the script block's closing brace dropped", (script) => script.replace(/\}\s*$/, "\n")],
  ["a closing parenthesis dropped", (script) => script.replace("($results.Count -eq 0)", "($results.Count -eq 0")],
  ["a string left open", (script) => script.replace("IndexOf(\"`t\")", "IndexOf(\"`t)")],
];

let failures = 0;
function check(condition, message) {
  console.log(`${condition ? "ok  " : "FAIL"} ${message}`);
  if (!condition) {
    failures += 1;
  }
}

for (const extra of [[], ["--no-descriptions"]]) {
  const args = ["completion", "powershell", ...extra];
  const name = `sealprint ${args.join(" ")}`;
  const script = execFileSync(program, args, { encoding: "utf8" });
  check(script.includes("Register-ArgumentCompleter"), `${name}: writes the completion script`);
  const found = faults(script);
  check(found.length === 0, `${name}: parses without error${found.map((f) => `\n     ${f}`).join("")}`);
  for (const [what, breakScript] of kBreakages) {
    const broken = breakScript(script);
    check(broken !== script && faults(broken).length > 0, `${name}, ${what}: rejected`);
  }
}
process.exit(failures === 0 ? 0 : 1);
