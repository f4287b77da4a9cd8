# bash completion for doxtera-cli
_doxtera_cli() {
    local cur prev words cword
    _init_completion || return
    local commands="document snapshot coverage sync diff publish lint --version --help"
    local connection="-S --server -d --database -U --user --password-stdin --os-auth --odbc-driver --login-timeout --query-timeout --help"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi
    case $prev in
        -d|--database) _filedir json; return ;;
        --desc-file|--config|--lint-config) _filedir ini; return ;;
        --css) _filedir css; return ;;
        --push-script) _filedir sql; return ;;
        -o|--output)
            if [[ ${words[1]} == snapshot ]]; then _filedir json; else _filedir -d; fi
            return ;;
        --format)
            if [[ ${words[1]} == diff ]]; then
                COMPREPLY=($(compgen -W "text markdown html json" -- "$cur"))
            elif [[ ${words[1]} == publish ]]; then
                COMPREPLY=($(compgen -W "html markdown csv xlsx" -- "$cur"))
            elif [[ ${words[1]} == lint ]]; then
                COMPREPLY=($(compgen -W "text json sarif ini" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "text json" -- "$cur"))
            fi
            return ;;
        --old-desc-file|--new-desc-file) _filedir ini; return ;;
        --page) _filedir html; return ;;
        --old-server|--new-server|--old-database|--new-database) return ;;
        -S|--server|-U|--user|--odbc-driver|--login-timeout|--query-timeout|--schema|--property|--object|--fail-under|-p)
            return ;;
    esac
    local options
    case ${words[1]} in
        document) options="$connection --schema --all-schemas --desc-file --css --property --no-indices --diagram --details --findings --lint-config --all --object -o --output --per-object-reads --pdf -q --quiet" ;;
        snapshot) options="$connection -p --property -o --output --no-details" ;;
        coverage) options="$connection --schema --all-schemas --desc-file --property --format --fail-under --details" ;;
        publish) options="$connection --schema --format --desc-file --css --property --lint-config --no-history -o --output --force -q --quiet" ;;
        lint) options="$connection --schema --desc-file --property --config --format --fail-on" ;;
        sync) options="$connection --schema --desc-file --property --push-script --apply --drop-missing --pull --overwrite --check --format --skip-unsupported --no-skip-unsupported -q --quiet" ;;
        diff) options="--old-server --old-database --old-desc-file --new-server --new-database --new-desc-file -U --user --password-stdin --os-auth --odbc-driver --schema --property --format --no-descriptions --case-sensitive --fail-on-change --css --page -o --output --help"
              [[ $cur != -* ]] && { _filedir json; return; } ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
}
complete -F _doxtera_cli doxtera-cli
