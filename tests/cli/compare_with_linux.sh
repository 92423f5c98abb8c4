#!/usr/bin/env bash
# compare_with_linux.sh QM318_EXE LINUX_BUILD WORK_FOLDER: runs qm318.exe under Wine and the Linux
# qm318 on the same generated data files and REZ tree, from the same folder with the same
# arguments, and fails unless every command gives the same standard output, the same exit status
# and, for exports, the same tree of files, byte for byte.
set -uo pipefail
# Wine hands arguments to Windows programs decoded in the locale's character set.
export LC_ALL=C.UTF-8
windows_cli=$1
linux_build=$2
work=$3
linux_cli=$linux_build/src/cli/qm318

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
"$linux_build/tools/qm318-sample" --records 300 --rez REZ --updated update.lta QM318.LTA \
    >/dev/null || exit 1
"$linux_build/tools/qm318-sample" --records 300 --crlf crlf.lta >/dev/null || exit 1
# A file with no record at all, and one that is not text.
printf 'no records here\n' > empty.lta
printf '(Weapon\n (WeaponIndex 7 )\n\0binary\n' > binary.lta

# A name, a class and a model path of the sample to search for, Chinese ones included.
field() { "$linux_cli" table --format tsv | awk -F'\t' -v row="$1" -v col="$2" 'NR == row {print $col}'; }
some_name=$(field 5 2)
some_index=$(field 7 1)
some_class=$(field 9 3)
name_part=${some_name:0:2}

failures=0
checks=0
compare() { # a command's arguments; both programs run them in the work folder
    checks=$((checks + 1))
    "$linux_cli" "$@" >linux.out 2>linux.err
    local linux_status=$?
    wine "$windows_cli" "$@" >windows.out 2>windows.err
    local windows_status=$?
    if [[ $linux_status != "$windows_status" ]] || ! cmp -s linux.out windows.out; then
        failures=$((failures + 1))
        echo "DIFFERENT: qm318 $*: exit status $linux_status on Linux, $windows_status on Windows"
        cmp linux.out windows.out | head -3
        diff <(head -c 2000 linux.out) <(head -c 2000 windows.out) | head -10
        head -3 windows.err
    fi
}
compare_export() { # export arguments without --out; each program exports into a folder of its own
    checks=$((checks + 1))
    rm -rf out-linux out-windows
    "$linux_cli" export "$@" --out out-linux >linux.out 2>linux.err
    local linux_status=$?
    wine "$windows_cli" export "$@" --out out-windows >windows.out 2>windows.err
    local windows_status=$?
    if [[ $linux_status != "$windows_status" ]] || ! cmp -s linux.out windows.out; then
        failures=$((failures + 1))
        echo "DIFFERENT: qm318 export $*: exit status $linux_status on Linux, $windows_status on Windows"
        diff linux.out windows.out | head -10
        head -3 windows.err
    elif ! diff -r out-linux out-windows >/dev/null; then
        failures=$((failures + 1))
        echo "DIFFERENT: qm318 export $*: the exported trees differ"
        diff -rq out-linux out-windows | head -10
    fi
}

for file in QM318.LTA crlf.lta empty.lta binary.lta; do
    for format in jsonl tsv csv; do
        compare table --format "$format" "$file"
        compare table --all-rows --format "$format" "$file"
    done
done
compare search AK
compare search ak --format tsv
compare search "$name_part"
compare search "$name_part" --format csv crlf.lta
compare search "$some_index" --by index
compare search "$some_class" --by class --format tsv
compare search .LTB --by pv-model
compare search "no such weapon anywhere"
compare show "$some_index"
compare show "$some_index" crlf.lta
compare show 123456789
compare table missing.lta
compare table --format xml QM318.LTA
compare search
compare table --sort WeaponName
compare table --sort 3:desc --format tsv crlf.lta
compare search "$name_part" --sort weaponindex:desc
compare search "$name_part" --regex --by name --sort 13
compare search "^models.*ltb$" --regex --by pv-model --format csv
compare search "^(.*)*[#!]$" --regex --by pv-model
compare search "AK(" --regex
compare search AK --by bogus
# A sample and its update (CR LF, weapons added, removed, changed and moved).
compare diff QM318.LTA update.lta
compare diff QM318.LTA update.lta --format tsv
compare diff update.lta QM318.LTA --format jsonl --columns-only
compare diff QM318.LTA update.lta --key weaponname --key SeasonNumber --format tsv
compare diff QM318.LTA crlf.lta
compare diff empty.lta QM318.LTA
compare diff QM318.LTA binary.lta
compare diff missing.lta QM318.LTA
compare diff QM318.LTA update.lta --format csv
for command in "" table search show diff export assets texture model; do
    compare $command --help
done

all_kinds=(--pv-model --single-model --pv-rs --single-rs --params)
compare_export "$some_index" --rez REZ
compare_export "$some_index" --rez REZ "${all_kinds[@]}"
compare_export --all --search "$name_part" --rez REZ "${all_kinds[@]}"
compare_export --all --search AK --by name --rez REZ --pv-rs
compare export "$some_index" --rez no-such-folder --out out-none
# Names Windows cannot take as they are, and names that repeat: both programs export one tree
# ("AK47：测试？", "CON_", "AK．　", "AK47-黑龙 (900006)", ...).
pv_model=$(field 5 13 | sed 's/\\\\/\\/g')
index=900001
for name in 'AK47:测试?' 'M4A1*《星>|' CON 'AK. ' .. 'AK47-黑龙' 'AK47-黑龙' 'ak47-黑龙' 'nul.txt'; do
    printf '(Weapon\n (WeaponName "%s" )\n (WeaponIndex %s )\n (PViewModelFileName "%s" )\n' \
        "$name" "$index" "$pv_model"
    index=$((index + 1))
done | iconv -f UTF-8 -t GBK > names.lta
compare_export --all --rez REZ --pv-model --params names.lta
compare_export 900001 --rez REZ names.lta
compare_export 900003 --rez REZ names.lta

# The files each weapon uses, and textures of each format as PNG files (compared byte for byte).
compare assets "$some_index" --rez REZ
compare assets --all --rez REZ --format tsv
compare assets --all --missing --search "$name_part" --rez REZ --format csv
compare assets 5 --rez no-such-folder
compare_png() { # a texture and a mipmap; each program writes a PNG of its own
    checks=$((checks + 1))
    "$linux_cli" texture "$1" --png linux.png --mip "$2" >linux.out 2>linux.err
    local linux_status=$?
    wine "$windows_cli" texture "$1" --png windows.png --mip "$2" >windows.out 2>windows.err
    local windows_status=$?
    if [[ $linux_status != "$windows_status" ]] || ! cmp -s linux.out windows.out ||
        { [[ $linux_status == 0 ]] && ! cmp -s linux.png windows.png; }; then
        failures=$((failures + 1))
        echo "DIFFERENT: qm318 texture $1 --mip $2: exit status $linux_status on Linux, $windows_status on Windows"
        diff linux.out windows.out | head -4
    fi
    rm -f linux.png windows.png
}
textures=0
while IFS= read -r -d '' texture; do
    compare_png "$texture" 0
    compare_png "$texture" 2
    textures=$((textures + 1))
    [[ $textures -lt 8 ]] || break
done < <(find REZ -iname '*.dtx' -print0 | sort -z)
compare_png QM318.LTA 0

# Models: what they hold (--info), their OBJ files with the MTL and PNG textures beside them,
# glTF files, and pictures, compared byte for byte. The sample's models include packed ones, and
# files cut short or with a triangle past the vertices, whose errors must match too.
compare_model() { # an LTB file, then the options; each program writes into a folder of its own
    checks=$((checks + 1))
    local model=$1
    shift
    rm -rf model-linux model-windows
    mkdir model-linux model-windows
    (cd model-linux && "$linux_cli" model "../$model" "$@") >linux.out 2>linux.err
    local linux_status=$?
    (cd model-windows && wine "$windows_cli" model "../$model" "$@") >windows.out 2>windows.err
    local windows_status=$?
    if [[ $linux_status != "$windows_status" ]] || ! cmp -s linux.out windows.out ||
        ! cmp -s linux.err windows.err; then
        failures=$((failures + 1))
        echo "DIFFERENT: qm318 model $model $*: exit status $linux_status on Linux," \
            "$windows_status on Windows"
        diff linux.out windows.out | head -4
        diff linux.err windows.err | head -4
    elif ! diff -r model-linux model-windows >/dev/null; then
        failures=$((failures + 1))
        echo "DIFFERENT: qm318 model $model $*: the files written differ"
        diff -rq model-linux model-windows | head -10
    fi
}
some_texture=../$(find REZ -iname '*.dtx' -print0 | sort -z | head -z -n 1 | tr -d '\0')
# Eight models the Linux program reads, and three it refuses.
read_models=0
refused_models=0
while IFS= read -r -d '' model; do
    if "$linux_cli" model "$model" --info >/dev/null 2>&1; then
        [[ $read_models -lt 8 ]] || continue
        read_models=$((read_models + 1))
    else
        [[ $refused_models -lt 3 ]] || continue
        refused_models=$((refused_models + 1))
    fi
    compare_model "$model" --info --obj model.obj --glb model.glb --texture "0=$some_texture" \
        --texture "2=$some_texture"
    compare_model "$model" --png model.png --size 160x120 --yaw 30 --pitch 15 \
        --texture "2=$some_texture"
done < <(find REZ -iname '*.ltb' -print0 | sort -z)
compare_model QM318.LTA --info
compare_model missing.ltb --obj model.obj

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
