// node validate_gltf.js VALIDATOR_FOLDER FILE: checks a glTF or .glb file with the Khronos glTF
// validator installed in VALIDATOR_FOLDER (scripts/install-gltf-validator) and prints the number
// of errors on the first line ("errors N"), then one line per error and warning. Exit status 0
// when the file was checked, whatever it holds; 1 when it could not be.
'use strict';
const fs = require('fs');
const path = require('path');

const [folder, file] = process.argv.slice(2);
const validator = require(path.join(folder, 'node_modules', 'gltf-validator'));

validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {maxIssues: 100})
    .then((report) => {
        console.log(`errors ${report.issues.numErrors}`);
        for (const issue of report.issues.messages) {
            if (issue.severity <= 1) {  // 0 error, 1 warning
                console.log(`${issue.severity === 0 ? 'error' : 'warning'} ${issue.code} ` +
                            `${issue.pointer || ''}: ${issue.message}`);
            }
        }
    })
    .catch((error) => {
        console.error(`cannot check ${file}: ${error}`);
        process.exitCode = 1;
    });
